#include "files/posix_board_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/folder_access.h"
#include "files/posix_file_system.h"
#include "errors/file_errors.h"
#include "errors/run_error.h"

namespace dirlume {
namespace {

// Larger than any state file of a real board.
constexpr std::uintmax_t smallFileLimit = 16 * 1024 * 1024;

// The lock file, open: closing it lets the lock go.
class PosixBuildLock final : public BuildLock {
 public:
  // Opens (and if need be creates) the lock file `path` without taking the
  // lock. Raises the numbered error about `path` when it cannot.
  explicit PosixBuildLock(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644)) {
    if (fd_ < 0) {
      const int failure = errno;
      if (refusesTheFolder(failure)) {
        throw RunError(fileErrorNumber(FileOperation::createOutput, failure), path,
                       folderRefusal(failure, std::filesystem::path(path).parent_path().string()));
      }
      throw RunError(fileErrorNumber(FileOperation::createOutput, failure), path);
    }
  }
  ~PosixBuildLock() override { ::close(fd_); }
  PosixBuildLock(const PosixBuildLock&) = delete;
  PosixBuildLock& operator=(const PosixBuildLock&) = delete;

  int fd() const noexcept { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<FileSystem> PosixBoardFiles::jobFiles() { return std::make_unique<PosixFileSystem>(); }

std::optional<FileTime> PosixBoardFiles::fileTime(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;
  return FileTime{static_cast<std::int64_t>(info.st_size),
                  static_cast<std::int64_t>(info.st_mtim.tv_sec) * nanosecondsPerSecond + info.st_mtim.tv_nsec};
}

void PosixBoardFiles::makeFolder(const std::string& path) {
  std::error_code failure;
  std::filesystem::create_directories(path, failure);
  if (failure) {
    const int number = fileErrorNumber(FileOperation::createOutput, failure.value());
    if (!refusesTheFolder(failure.value())) throw RunError(number, path);
    // The folder the new one was to go in: the nearest that is there.
    std::filesystem::path above = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    while (!above.empty() && !std::filesystem::exists(above, ignored) && above != above.parent_path()) {
      above = above.parent_path();
    }
    throw RunError(number, path, folderRefusal(failure.value(), above.empty() ? "." : above.string()));
  }
  if (!std::filesystem::is_directory(path, failure)) {
    throw RunError(fileErrorNumber(FileOperation::createOutput, ENOTDIR), path);
  }
}

std::optional<std::string> PosixBoardFiles::readSmallFile(const std::string& path) {
  std::error_code failure;
  const auto size = std::filesystem::file_size(path, failure);
  if (failure || size > smallFileLimit) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  if (!file && !file.eof()) return std::nullopt;
  return text.str();
}

std::unique_ptr<BuildLock> PosixBoardFiles::lockFolder(const std::string& folder,
                                                       const std::function<void()>& waiting) {
  // Owned from the open on, so that a wait that fails closes the file.
  auto lock = std::make_unique<PosixBuildLock>(folder + "/" + buildLockName);
  if (::flock(lock->fd(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    waiting();
    while (::flock(lock->fd(), LOCK_EX) != 0) {
      if (errno != EINTR) break;
    }
  }
  return lock;
}

}  // namespace dirlume
