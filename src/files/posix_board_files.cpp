#include "files/posix_board_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "files/posix_file_stamp.h"
#include "files/posix_file_system.h"
#include "errors/file_errors.h"
#include "errors/run_error.h"
#include "system/posix_io.h"

namespace dirlume {
namespace {

// The lock file, open: closing it lets the lock go.
class PosixBuildLock final : public BuildLock {
 public:
  // Opens (and if need be creates) the lock file `path` without taking the
  // lock. Raises the numbered error about `path` when it cannot.
  explicit PosixBuildLock(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644)) {
    if (fd_ < 0) throw RunError(fileErrorNumber(FileOperation::createOutput, errno), path);
  }
  ~PosixBuildLock() override { ::close(fd_); }
  PosixBuildLock(const PosixBuildLock&) = delete;
  PosixBuildLock& operator=(const PosixBuildLock&) = delete;

  int fd() const noexcept { return fd_; }

 private:
  int fd_;
};

// A file open for reading, closed with the object.
class FileSource final : public ByteSource {
 public:
  FileSource(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::size_t read(char* buffer, std::size_t size) override {
    const ReadResult got = readSome(fd_, buffer, size);
    if (got.error != 0) throw RunError(fileErrorNumber(FileOperation::readListing, got.error), path_);
    return got.count;
  }

 private:
  std::string path_;
  int fd_;
};

}  // namespace

std::unique_ptr<FileSystem> PosixBoardFiles::jobFiles() { return std::make_unique<PosixFileSystem>(); }

std::optional<FileTime> PosixBoardFiles::fileTime(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return fileStampOf(info);
}

void PosixBoardFiles::makeFolder(const std::string& path) {
  std::error_code failure;
  std::filesystem::create_directories(path, failure);
  if (failure) throw RunError(fileErrorNumber(FileOperation::createOutput, failure.value()), path);
  if (!std::filesystem::is_directory(path, failure)) {
    throw RunError(fileErrorNumber(FileOperation::createOutput, ENOTDIR), path);
  }
}

std::unique_ptr<ByteSource> PosixBoardFiles::openFile(const std::string& path) {
  // O_NONBLOCK: a FIFO in its place must not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return nullptr;
    throw RunError(fileErrorNumber(FileOperation::openListing, errno), path);
  }
  auto source = std::make_unique<FileSource>(path, fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw RunError(fileErrorNumber(FileOperation::openListing, errno), path);
  if (!S_ISREG(info.st_mode)) {
    throw RunError(fileErrorNumber(FileOperation::openListing, Refusal::notRegularFile), path);
  }
  return source;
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
