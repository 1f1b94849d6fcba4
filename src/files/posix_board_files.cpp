#include "files/posix_board_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

#include "files/folder_access.h"
#include "files/owned_path.h"
#include "files/posix_file_stamp.h"
#include "files/posix_file_system.h"
#include "files/temporary_names.h"
#include "errors/file_errors.h"
#include "errors/run_error.h"
#include "system/posix_io.h"

namespace dirlume {
namespace {

// Only its owner may open the lock file, so that no other user can take a
// lock on it that a build would wait for.
constexpr mode_t lockFileMode = S_IRUSR | S_IWUSR;

// How often a wait with a limit looks whether the lock is free.
constexpr std::chrono::milliseconds lockLookInterval{50};

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

std::int64_t nanosecondsOf(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * nanosecondsPerSecond + time.tv_nsec;
}

// The lock file, open: closing it lets the lock go.
class PosixBuildLock final : public BuildLock {
 public:
  // Opens (and if need be creates) the lock file `path` without taking the
  // lock, and takes away what an earlier one let others do. Raises the
  // numbered error about `path` when it cannot.
  explicit PosixBuildLock(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, lockFileMode)) {
    if (fd_ < 0) {
      const int failure = errno;
      if (refusesTheFolder(failure)) {
        throw RunError(fileErrorNumber(FileOperation::createOutput, failure), path,
                       folderRefusal(failure, std::filesystem::path(path).parent_path().string()));
      }
      throw RunError(fileErrorNumber(FileOperation::createOutput, failure), path);
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) fail(fileErrorNumber(FileOperation::createOutput, errno), path);
    if (!S_ISREG(info.st_mode)) fail(fileErrorNumber(FileOperation::createOutput, Refusal::notRegularFile), path);
    // A lock file another user may open: made the owner's alone where the
    // running user may (a descriptor opened before keeps what it had).
    if ((info.st_mode & 07777) != lockFileMode) ::fchmod(fd_, lockFileMode);
  }
  ~PosixBuildLock() override { ::close(fd_); }
  PosixBuildLock(const PosixBuildLock&) = delete;
  PosixBuildLock& operator=(const PosixBuildLock&) = delete;

  // Takes the lock if it is free, or waits for it; false when another
  // build holds it. A write lock needs a descriptor open for writing. A
  // file system without locks gives true: the build goes on without one.
  bool take(bool wait) const {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    while (::fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
      if (errno == EINTR) continue;
      return errno != EAGAIN && errno != EACCES;
    }
    return true;
  }

 private:
  [[noreturn]] void fail(int number, const std::string& path) {
    ::close(fd_);
    throw RunError(number, path);
  }

  int fd_;
};

// Removes in `folder` (opened with `openFlags`) the regular files of this
// user that `named` names and that were changed before `before`; no link is
// followed.
void removeOwnFiles(const std::string& folder, int openFlags, const std::function<bool(std::string_view)>& named,
                    std::int64_t before) {
  const int folderFd = ::open(folder.c_str(), openFlags);
  if (folderFd < 0) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(::fdopendir(folderFd), ::closedir);
  if (entries == nullptr) {
    ::close(folderFd);
    return;
  }
  const uid_t user = ::geteuid();
  while (const dirent* entry = ::readdir(entries.get())) {
    if (!named(entry->d_name)) continue;
    struct stat info {};
    if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != user || nanosecondsOf(info.st_mtim) >= before) continue;
    ::unlinkat(folderFd, entry->d_name, 0);
  }
}

// Removes in `folder` the leftovers of `names` changed before `before`.
void removeLeftoversIn(const std::string& folder, const std::vector<std::string>& names, std::int64_t before) {
  const auto leftover = [&](std::string_view name) {
    if (!name.starts_with('.')) return false;
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& output) { return isHiddenNameOf(name, output); });
  };
  removeOwnFiles(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, leftover, before);
}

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

PosixBoardFiles::PosixBoardFiles(PosixFileSystem::Settings jobSettings) : jobSettings_(jobSettings) {
  jobSettings_.foreignLinksRefused = true;
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  startedNanoseconds_ = nanosecondsOf(now);
}

std::unique_ptr<FileSystem> PosixBoardFiles::jobFiles() {
  return std::make_unique<PosixFileSystem>(jobSettings_, OutputHandover{}, oldFiles_.get());
}

std::unique_ptr<FileSystem> PosixBoardFiles::jobFiles(OutputHandover handover) {
  return std::make_unique<PosixFileSystem>(jobSettings_, std::move(handover), oldFiles_.get());
}

void PosixBoardFiles::settleRemovals() noexcept { oldFiles_->settle(); }

void PosixBoardFiles::syncFolder(const std::string& folder) {
  try {
    syncFolderEntries(folder);
  } catch (const RunError& error) {
    throw error.about(folder);
  }
}

std::optional<FileTime> PosixBoardFiles::fileTime(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return fileStampOf(info);
}

void PosixBoardFiles::makeFolder(const std::string& path) {
  try {
    requireOwnedPath(path, PathEnd::folder);
  } catch (const RunError& error) {
    throw error.about(path);
  }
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
  try {
    // Once more, for what came into being while the folders were made.
    requireOwnedPath(path, PathEnd::folder);
  } catch (const RunError& error) {
    throw error.about(path);
  }
}

void PosixBoardFiles::refuseForeignLinks(const std::string& path) {
  try {
    requireOwnedPath(path, PathEnd::file);
  } catch (const RunError& error) {
    throw error.about(path);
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

std::unique_ptr<BuildLock> PosixBoardFiles::lockFolder(const std::string& folder, const LockWait& wait) {
  // Owned from the open on, so that a wait that fails closes the file.
  std::string path = folder;
  path.append("/").append(buildLockName);
  auto lock = std::make_unique<PosixBuildLock>(path);
  if (lock->take(false)) return lock;
  if (wait.waiting) wait.waiting();
  if (!wait.limit) {
    lock->take(true);
    return lock;
  }
  const auto giveUp = std::chrono::steady_clock::now() + *wait.limit;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= giveUp) return nullptr;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(lockLookInterval, giveUp - now));
    if (lock->take(false)) return lock;
  }
}

void PosixBoardFiles::removeLeftovers(const std::string& folder, const std::vector<std::string>& names) {
  removeLeftoversIn(folder, names, startedNanoseconds_);
}

void PosixBoardFiles::removeFilesNamed(const std::string& folder,
                                       const std::function<bool(std::string_view)>& stale) {
  // A folder that is a link is not entered.
  removeOwnFiles(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, stale,
                 std::numeric_limits<std::int64_t>::max());
}

}  // namespace dirlume
