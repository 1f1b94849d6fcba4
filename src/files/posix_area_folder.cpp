/*
 * Lists the usable files of a folder with the reasons others were passed over, and later reads one
 * of those files for its checksum or its archive contents. A listing records each file's size,
 * modification time, device and inode, and callers hand that record back to name the file to read.
 * Both readers go through one helper that resolves the path again, opens it and compares the open
 * file with the record. A file that was replaced or changed in between therefore gives no result
 * instead of the data of another file.
 */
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
#include <string_view>
#include <utility>
#include <vector>
#include <optional>

#include <nettle/sha2.h>

#include "errors/file_errors.h"
#include "errors/run_error.h"

namespace dirlume {
namespace {

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

// What a checksum reads at a time.
constexpr std::size_t hashBufferSize = 1 << 20;

struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  explicit Descriptor(int opened) : fd(opened) {}
  // Leaves -1 behind, so that the destructor of the moved-from object closes nothing.
  Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  Descriptor& operator=(Descriptor&&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::int64_t nanosecondsOf(const struct timespec& time) {
  // The cast comes first so that the product is computed in 64 bits: 2 s and 5 ns give
  // 2,000,000,005.
  return static_cast<std::int64_t>(time.tv_sec) * nanosecondsPerSecond + time.tv_nsec;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The folder's path with every link resolved; empty when it has none.
std::string resolved(const std::string& path) {
  // Given a null buffer, realpath allocates the result with malloc, hence std::free.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

// Whether `target` (resolved) lies directly in `folder` (resolved): a link
// to a file of a subfolder or above is outside.
bool directlyIn(const std::string& target, const std::string& folder) {
  // The slash test keeps a sibling with the same beginning out: for folder /a/b, /a/b/c passes,
  // while /a/bc/d has a c where the slash must be.
  if (target.size() <= folder.size() + 1 || !target.starts_with(folder) || target[folder.size()] != '/') {
    return false;
  }
  // A further slash means a subfolder: /a/b/s/c is refused.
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
  // On success the stream owns the descriptor and closes it; fd stays usable below only as long as
  // dir lives.
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (!dir) {
    // Kept before close, which may overwrite errno.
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
    // Also drops the entries . and .. along with hidden files.
    if (name.empty() || name.front() == '.') continue;
    struct stat info {};
    if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      contents.skipped.push_back({name, FolderSkip::unreadable});
      continue;
    }
    if (S_ISDIR(info.st_mode)) continue;
    if (S_ISLNK(info.st_mode)) {
      const std::string target = resolved(folder + "/" + name);
      // The closing stat overwrites info with the target's data, so every check below judges the
      // target, not the link. A dangling link resolves to an empty path and is listed as leading
      // outside.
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
    // A followed link keeps its own name but carries its target's size, time, device and inode,
    // which openFound() compares.
    contents.files.push_back({name, static_cast<std::int64_t>(info.st_size), nanosecondsOf(info.st_mtim),
                              static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)});
  }
  // readdir promises no order; sorting makes the result independent of it.
  std::ranges::sort(contents.files, {}, &FolderFile::name);
  std::ranges::sort(contents.skipped, {}, &SkippedEntry::name);
  return contents;
}

namespace {

// The download `file` of `folder` opened for reading; no descriptor when it
// is no longer that file. A link of the folder is opened where it leads,
// which contents() found inside the folder; whatever the name is now, the
// descriptor is held to the file that was found. O_NONBLOCK: a named pipe
// put there since is not waited on.
Descriptor openFound(const std::string& folder, const FolderFile& file) {
  const std::string real = resolved(folder);
  const std::string path = resolved(folder + "/" + file.name);
  if (real.empty() || !directlyIn(path, real)) return {};
  // The path is already resolved, so O_NOFOLLOW makes the open fail if its last part has become a
  // link since.
  Descriptor opened{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK)};
  if (opened.fd < 0) return {};
  struct stat info {};
  // Checked on the open descriptor, not the path, so that the file compared is the very one that
  // is read.
  if (::fstat(opened.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uint64_t>(info.st_dev) != file.device || static_cast<std::uint64_t>(info.st_ino) != file.inode ||
      static_cast<std::int64_t>(info.st_size) != file.size || nanosecondsOf(info.st_mtim) != file.modifiedNanoseconds) {
    return {};
  }
  return opened;
}

}  // namespace

std::optional<ArchiveContents> PosixAreaFolders::archive(const std::string& folder, const FolderFile& file) {
  Descriptor opened = openFound(folder, file);
  if (opened.fd < 0) return std::nullopt;
  return readArchiveFile(opened.fd);
}

std::optional<std::string> PosixAreaFolders::sha256(const std::string& folder, const FolderFile& file) {
  Descriptor opened = openFound(folder, file);
  if (opened.fd < 0) return std::nullopt;
  ::posix_fadvise(opened.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  sha256_ctx digest = {};
  sha256_init(&digest);
  std::vector<unsigned char> buffer(hashBufferSize);
  for (;;) {
    const ssize_t count = ::read(opened.fd, buffer.data(), buffer.size());
    // A signal interrupted the read before any byte came; nothing is lost by asking again.
    if (count < 0 && errno == EINTR) continue;
    // No sum is given for a file read only in part.
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    sha256_update(&digest, static_cast<std::size_t>(count), buffer.data());
  }
  unsigned char sum[SHA256_DIGEST_SIZE];
  sha256_digest(&digest, sizeof sum, sum);
  constexpr unsigned int length = SHA256_DIGEST_SIZE;
  constexpr std::string_view hexDigits = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int at = 0; at < length; ++at) {
    // High half first: the byte 0xA7 becomes a7.
    hex += hexDigits[sum[at] >> 4];
    hex += hexDigits[sum[at] & 0x0F];
  }
  return hex;
}

}  // namespace dirlume
