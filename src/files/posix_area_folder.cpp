#include "files/posix_area_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

#include "errors/file_errors.h"
#include "errors/run_error.h"

namespace dirlume {
namespace {

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

std::int64_t nanosecondsOf(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * nanosecondsPerSecond + time.tv_nsec;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The folder's path with every link resolved; empty when it has none.
std::string resolved(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

// Whether `target` (resolved) lies directly in `folder` (resolved): a link
// to a file of a subfolder or above is outside.
bool directlyIn(const std::string& target, const std::string& folder) {
  if (target.size() <= folder.size() + 1 || !target.starts_with(folder) || target[folder.size()] != '/') {
    return false;
  }
  return target.find('/', folder.size() + 1) == std::string::npos;
}

std::optional<FolderSkip> skipOfType(mode_t mode) {
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FolderSkip::device;
  if (S_ISFIFO(mode)) return FolderSkip::fifo;
  if (S_ISSOCK(mode)) return FolderSkip::socket;
  return std::nullopt;
}

}  // namespace

const char* skipText(FolderSkip why) {
  switch (why) {
    case FolderSkip::linkOutside: return "a link that leads outside the folder";
    case FolderSkip::device: return "a device";
    case FolderSkip::fifo: return "a named pipe";
    case FolderSkip::socket: return "a socket";
    case FolderSkip::unreadable: return "not readable";
  }
  return "not readable";
}

FolderContents PosixAreaFolders::contents(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw RunError(fileErrorNumber(FileOperation::openListing, errno), folder);
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (!dir) {
    const int error = errno;
    ::close(fd);
    throw RunError(fileErrorNumber(FileOperation::openListing, error), folder);
  }
  const std::string real = resolved(folder);
  FolderContents contents;
  struct stat self {};
  if (::fstat(fd, &self) == 0) contents.folderModifiedNanoseconds = nanosecondsOf(self.st_mtim);
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name.empty() || name.front() == '.') continue;
    struct stat info {};
    if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      contents.skipped.push_back({name, FolderSkip::unreadable});
      continue;
    }
    if (S_ISDIR(info.st_mode)) continue;
    if (S_ISLNK(info.st_mode)) {
      const std::string target = resolved(folder + "/" + name);
      if (real.empty() || target.empty() || !directlyIn(target, real) || ::stat(target.c_str(), &info) != 0) {
        contents.skipped.push_back({name, FolderSkip::linkOutside});
        continue;
      }
      if (S_ISDIR(info.st_mode)) continue;
    }
    if (const std::optional<FolderSkip> skip = skipOfType(info.st_mode)) {
      contents.skipped.push_back({name, *skip});
      continue;
    }
    if (!S_ISREG(info.st_mode)) {
      contents.skipped.push_back({name, FolderSkip::unreadable});
      continue;
    }
    contents.files.push_back({name, static_cast<std::int64_t>(info.st_size), nanosecondsOf(info.st_mtim)});
  }
  std::ranges::sort(contents.files, {}, &FolderFile::name);
  std::ranges::sort(contents.skipped, {}, &SkippedEntry::name);
  return contents;
}

}  // namespace dirlume
