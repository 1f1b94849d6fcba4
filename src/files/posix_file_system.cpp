#include "files/posix_file_system.h"

#include "files/folder_access.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "errors/file_errors.h"
#include "files/posix_file_stamp.h"
#include "errors/run_error.h"
#include "files/old_file_removal.h"
#include "files/owned_path.h"
#include "files/temporary_names.h"
#include "system/exit_actions.h"
#include "system/posix_io.h"
#include "text/cp437.h"

namespace dirlume {
namespace {

// The longest chain of symbolic links followed from a page name.
constexpr int maxLinkHops = 40;

// The first code whose code page 437 glyph is no ASCII character.
constexpr std::uint8_t delCode = 127;

// The unfinished page files to remove however the process ends: a table of
// places, one for each page being written at the moment (a parallel build
// writes many at once, from several threads). The table is a chain of
// blocks that grows by a block whenever every place is taken, so that it
// holds as many pages as are written at once, and no block is ever let go.
// A place is claimed and let go without a lock, and the exit action reads a
// path only while it holds the place itself, so that a signal handler may
// run on any thread at any moment.
constexpr int placesPerBlock = 64;

enum PlaceState : int {
  placeFree,      // nobody's
  placeClaimed,   // its owner is writing the path
  placeArmed,     // the path names a file to remove
  placeRemoving,  // the exit action is removing the file
};

struct TemporaryPlace {
  std::atomic<int> state{placeFree};
  std::array<char, PATH_MAX + 1> path{};
};
static_assert(std::atomic<int>::is_always_lock_free);

struct PlaceBlock {
  std::array<TemporaryPlace, placesPerBlock> places;
  std::atomic<PlaceBlock*> next{nullptr};
};
static_assert(std::atomic<PlaceBlock*>::is_always_lock_free);

PlaceBlock firstPlaces;

void removeRememberedTemporaries() noexcept {
  for (PlaceBlock* block = &firstPlaces; block != nullptr; block = block->next.load()) {
    for (TemporaryPlace& place : block->places) {
      int armed = placeArmed;
      if (!place.state.compare_exchange_strong(armed, placeRemoving)) continue;
      ::unlink(place.path.data());
      place.state.store(placeFree);
    }
  }
}

// A free place, claimed; a new block is added to the chain when there is
// none. Raises 14 (through bad_alloc) when no block can be had.
TemporaryPlace& claimPlace() {
  for (PlaceBlock* block = &firstPlaces;;) {
    for (TemporaryPlace& place : block->places) {
      int free = placeFree;
      if (place.state.compare_exchange_strong(free, placeClaimed)) return place;
    }
    PlaceBlock* next = block->next.load();
    if (next == nullptr) {
      // Every place is taken: another block, unless another thread has
      // just added one, which is then taken instead.
      auto added = std::make_unique<PlaceBlock>();
      if (block->next.compare_exchange_strong(next, added.get())) {
        next = added.release();
      }
    }
    block = next;
  }
}

// Remembers `path` in a free place and gives the place.
TemporaryPlace& rememberTemporary(std::string_view path) {
  exitActions::add(removeRememberedTemporaries);
  TemporaryPlace& place = claimPlace();
  std::size_t length = std::min(path.size(), place.path.size() - 1);
  std::copy_n(path.begin(), length, place.path.begin());
  place.path[length] = '\0';
  place.state.store(placeArmed);
  return place;
}

// Lets the place go, unless the exit action has already taken it (and
// removed the file): then it is no longer this owner's.
void forgetTemporary(TemporaryPlace& place) noexcept {
  int armed = placeArmed;
  place.state.compare_exchange_strong(armed, placeFree);
}

// An open descriptor, closed when it goes out of scope.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const noexcept { return fd_; }
  bool isOpen() const noexcept { return fd_ >= 0; }
  int release() noexcept { return std::exchange(fd_, -1); }
  void reset(int fd = -1) noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

void checkName(const std::string& name, FileOperation operation) {
  if (name.empty()) raiseFileError(operation, Refusal::emptyName);
  for (char byte : name) {
    if (static_cast<unsigned char>(byte) < 32) raiseFileError(operation, Refusal::controlByteInName);
  }
  // PATH_MAX counts the terminating zero byte.
  if (name.size() >= PATH_MAX) raiseFileError(operation, Refusal::nameTooLong);
}

// The name in UTF-8, from code page 437 codes 32 to 255.
std::string utf8Name(const std::string& name) {
  std::string converted;
  converted.reserve(name.size());
  for (char byte : name) {
    auto code = static_cast<std::uint8_t>(byte);
    if (code < delCode) {
      converted += byte;
    } else {
      converted += cp437Utf8(code);
    }
  }
  return converted;
}

std::string directoryOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string lastPartOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Raises 76 (or the number of whatever else stops the look-up) unless
// `directory` exists and is a directory.
void requireDirectory(const std::string& directory) {
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) raiseFileError(FileOperation::findDirectory, errno);
  if (!S_ISDIR(info.st_mode)) raiseFileError(FileOperation::findDirectory, ENOTDIR);
}

// Where the symbolic link `path` points; a relative target is taken from the
// link's own directory.
std::string linkTarget(const std::string& path) {
  std::vector<char> buffer(PATH_MAX);
  ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
  if (length < 0) raiseFileError(FileOperation::createOutput, errno);
  if (static_cast<std::size_t>(length) == buffer.size()) raiseFileError(FileOperation::createOutput, ENAMETOOLONG);
  std::string target(buffer.data(), static_cast<std::size_t>(length));
  if (!target.empty() && target.front() == '/') return target;
  std::string directory = directoryOf(path);
  if (directory == ".") return target;
  if (directory == "/") return "/" + target;
  return directory + "/" + target;
}

// A link in a sticky folder that everyone may write to (such as /tmp) is
// followed only when it belongs to the user running the program or to the
// folder's owner: the rule the kernel's protected_symlinks applies, which
// never comes into play here because the link is read, not opened. Another
// user's link there would have the page replace (or create) a file of the
// running user's choosing.
void checkLinkMayBeFollowed(const std::string& link, const struct stat& linkInfo) {
  struct stat folder {};
  if (::stat(directoryOf(link).c_str(), &folder) != 0) raiseFileError(FileOperation::createOutput, errno);
  const bool sharedSticky = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  if (sharedSticky && linkInfo.st_uid != ::geteuid() && linkInfo.st_uid != folder.st_uid) {
    raiseFileError(FileOperation::createOutput, Refusal::untrustedLink);
  }
}

// The real file a page name leads to, and that file as it is now.
struct PageTarget {
  std::string path;
  std::optional<struct stat> existing;
};

PageTarget resolvePageTarget(const std::string& name) {
  std::string path = name;
  for (int hops = 0;; ++hops) {
    if (path.back() == '/') raiseFileError(FileOperation::createOutput, Refusal::directory);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) raiseFileError(FileOperation::createOutput, errno);
      requireDirectory(directoryOf(path));
      return {path, std::nullopt};
    }
    if (!S_ISLNK(info.st_mode)) return {path, info};
    if (hops == maxLinkHops) raiseFileError(FileOperation::createOutput, ELOOP);
    checkLinkMayBeFollowed(path, info);
    path = linkTarget(path);
  }
}

// An existing page is replaced only if it is a regular file that may be
// written; root, who may write anything, is held to the permission bits.
void checkReplaceable(const PageTarget& target) {
  const struct stat& info = *target.existing;
  if (S_ISDIR(info.st_mode)) raiseFileError(FileOperation::createOutput, Refusal::directory);
  if (!S_ISREG(info.st_mode)) raiseFileError(FileOperation::createOutput, Refusal::notRegularFile);
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    raiseFileError(FileOperation::createOutput, Refusal::readOnlyPage);
  }
  if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
    raiseFileError(FileOperation::createOutput, errno);
  }
}

// A hidden name next to the page, made from the page's own name and kept
// within the length of one directory entry, its drawn characters still X.
std::string temporaryPattern(const std::string& pagePath) {
  std::string directory = directoryOf(pagePath);
  std::string pattern = directory == "/" ? "/" : directory + "/";
  pattern.append(hiddenNamePrefix(lastPartOf(pagePath)));
  pattern.append(hiddenNameDrawn, 'X');
  return pattern;
}

// How many bytes of the page are written before their write-back to the
// disk is started: often enough that the sync at commit finds little left
// to write, and seldom enough that each start is one large request.
constexpr off_t writeBackStep = off_t{8} << 20;

// How often a free hidden name is sought before the directory counts as full.
constexpr int hiddenNameAttempts = 100;

// `pattern` with its six closing X replaced by letters and digits drawn at
// random, as mkstemp does but without creating the file.
std::string hiddenName(const std::string& pattern) {
  static constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr std::size_t drawn = hiddenNameDrawn;
  static_assert(drawn == 6, "mkstemp, too, draws six");
  std::array<unsigned char, drawn> bytes{};
  if (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    // No randomness to be had: the process and a count still tell names
    // apart, and a name that is taken is drawn again.
    static std::atomic<std::uint64_t> count{0};
    std::uint64_t value = (static_cast<std::uint64_t>(::getpid()) << 20) + count++;
    for (unsigned char& byte : bytes) {
      byte = static_cast<unsigned char>(value);
      value >>= 6;
    }
  }
  std::string name = pattern;
  for (std::size_t i = 0; i < drawn; ++i) name[name.size() - drawn + i] = letters[bytes[i] % letters.size()];
  return name;
}

// The name under which the process itself reaches the open file `fd`.
std::string descriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// What open answers for O_TMPFILE where the file system has no unnamed
// files; a kernel older than the flag takes it for O_DIRECTORY, and a
// directory cannot be opened for writing.
bool noUnnamedFiles(int failure) {
  return failure == EOPNOTSUPP || failure == ENOTSUP || failure == EISDIR || failure == EINVAL;
}

// An unnamed file in `directory`, to be given a name at commit through
// /proc/self/fd (linking the descriptor itself needs CAP_DAC_READ_SEARCH);
// none where the file system has no such files or /proc is not there.
UniqueFd openUnnamedFile(const std::string& directory) {
  UniqueFd descriptor(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (!descriptor.isOpen()) {
    if (noUnnamedFiles(errno)) return {};
    raiseFolderError(FileOperation::createOutput, errno, directory);
  }
  if (::access(descriptorPath(descriptor.get()).c_str(), F_OK) != 0) return {};
  return descriptor;
}

// Extended attributes that a file system does not have at all, or that the
// running user may not read or set (the trusted and security ones, say),
// are not kept.
bool attributeCannotBeKept(int failure) {
  return failure == ENOTSUP || failure == EOPNOTSUPP || failure == EPERM || failure == EACCES;
}

// What `query` gives into a buffer grown to the size it asks for: false,
// with errno set, when it fails for another reason than a buffer too small
// (the attributes may change between the two calls).
template <class Query>
bool queryAttributes(std::vector<char>& buffer, Query query) {
  for (;;) {
    ssize_t size = query(nullptr, 0);
    if (size < 0) return false;
    buffer.resize(static_cast<std::size_t>(size));
    size = query(buffer.data(), buffer.size());
    if (size >= 0) {
      buffer.resize(static_cast<std::size_t>(size));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// Gives the file `to` the extended attributes of the file at `from`, its
// POSIX access ACL (system.posix_acl_access) among them, as far as the file
// system and the user's rights allow.
void copyExtendedAttributes(const std::string& from, int to) {
  std::vector<char> names;
  if (!queryAttributes(names, [&](char* buffer, std::size_t size) { return ::listxattr(from.c_str(), buffer, size); })) {
    if (attributeCannotBeKept(errno)) return;
    raiseFileError(FileOperation::createOutput, errno);
  }
  std::vector<char> value;
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
    const char* name = names.data() + at;
    if (!queryAttributes(value, [&](char* buffer, std::size_t size) {
          return ::getxattr(from.c_str(), name, buffer, size);
        })) {
      // ENODATA: taken away since the list was made.
      if (errno == ENODATA || attributeCannotBeKept(errno)) continue;
      raiseFileError(FileOperation::createOutput, errno);
    }
    if (::fsetxattr(to, name, value.data(), value.size(), 0) != 0 && !attributeCannotBeKept(errno)) {
      raiseFileError(FileOperation::createOutput, errno);
    }
  }
}

mode_t currentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

// A directory that cannot be opened for reading, or a file system that
// cannot sync one, is left as it is: the renames in it are done already.
void syncFolderEntries(const std::string& folder) {
  UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.isOpen()) return;
  if (::fsync(directory.get()) != 0 && errno != EINVAL) raiseFileError(FileOperation::commitPage, errno);
}

namespace {

// Bytes go to a temporary file that replaces the page on commit: an unnamed
// one where the file system has them, which nothing can leave behind, not
// even SIGKILL or a power cut; otherwise one under a hidden name beside the
// page, removed by the exit actions if the process ends on a signal.
class PageFile {
 public:
  PageFile(const std::string& pageName, const PageTarget& target, const PosixFileSystem::Settings& settings,
           OldFileRemoval* oldFiles)
      : pageName_(pageName), pagePath_(target.path), oldFiles_(oldFiles),
        commitSettlesTheRun_(settings.commitSettlesTheRun),
        replaceExisting_(settings.replaceExisting), pageExisted_(target.existing.has_value()) {
    if (settings.unnamedTemporaries) descriptor_ = openUnnamedFile(directoryOf(pagePath_));
    unnamed_ = descriptor_.isOpen();
    if (!unnamed_) {
      // Nothing between creating the file and remembering it may fail.
      std::string name = temporaryPattern(pagePath_);
      exitActions::SignalsHeld held;
      descriptor_ = UniqueFd(::mkstemp(name.data()));
      if (!descriptor_.isOpen()) raiseFolderError(FileOperation::createOutput, errno, directoryOf(pagePath_));
      rememberNamed(std::move(name));
    }
    try {
      takePermissions(target);
    } catch (...) {
      discard();
      throw;
    }
  }

  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;
  ~PageFile() { discard(); }

  // A disk that takes no byte at all is full.
  void write(const char* data, std::size_t size) {
    if (int failure = writeAll(descriptor_.get(), {data, size})) {
      throw RunError(fileErrorNumber(FileOperation::writeOutput, failure), pageName_);
    }
    written_ += static_cast<off_t>(size);
    startWriteBack();
  }

  // Syncs the bytes, puts the page in place and syncs its directory.
  void commit() {
    makeDurable();
    place();
    aboutThePage([&] { syncDirectory(); });
  }

  // Starts writing every byte not yet on its way to the disk, without
  // waiting for it: the page is complete.
  void startWriteBackOfTheRest() noexcept {
    if (written_ > writtenBack_) {
      ::sync_file_range(descriptor_.get(), writtenBack_, written_ - writtenBack_, SYNC_FILE_RANGE_WRITE);
      writtenBack_ = written_;
    }
  }

  void makeDurable() {
    aboutThePage([&] {
      if (::fsync(descriptor_.get()) != 0) raiseFileError(FileOperation::commitPage, errno);
    });
  }

  // Once durable: the page takes the old one's place.
  void place() { aboutThePage([&] { placeInTurn(); }); }

  const std::string& directory() const { return directory_; }

 private:
  template <class Action>
  void aboutThePage(Action action) {
    try {
      action();
    } catch (const RunError& error) {
      throw error.about(pageName_);
    }
  }

  void placeInTurn() {
    if (!replaceExisting_) {
      placeAsANewFile();
    } else if (unnamed_ && !pageExisted_ && linkAsThePage()) {
      closeAfterPlacing();
    } else if (unnamed_) {
      // Nothing between the link and the rename: a SIGKILL there leaves
      // the hidden name behind, for the next build to remove.
      linkUnderAHiddenName();
      renameOverThePage();
      closeAfterPlacing();
    } else {
      // On Linux the descriptor is gone even when close reports EINTR.
      if (::close(descriptor_.release()) != 0 && errno != EINTR) {
        raiseFileError(FileOperation::commitPage, errno);
      }
      renameOverThePage();
    }
  }

  // Starts writing each full step of the page to the disk, without waiting
  // for it. A failure is left for the sync at commit to report.
  void startWriteBack() noexcept {
    while (written_ - writtenBack_ >= writeBackStep) {
      ::sync_file_range(descriptor_.get(), writtenBack_, writeBackStep, SYNC_FILE_RANGE_WRITE);
      writtenBack_ += writeBackStep;
    }
  }

  // Gives the complete unnamed file the page's own name, when no page is
  // there: then no other name of it is ever seen. False when a page has
  // come meanwhile, to be replaced as any other.
  bool linkAsThePage() {
    exitActions::SignalsHeld held;
    if (::linkat(AT_FDCWD, descriptorPath(descriptor_.get()).c_str(), AT_FDCWD, pagePath_.c_str(),
                 AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) return false;
      raiseFileError(FileOperation::commitPage, errno);
    }
    if (commitSettlesTheRun_) held.keepUntilExit();
    return true;
  }

  // Gives the complete file the page's name only if nothing has it: a link
  // never replaces a name, nor follows a symbolic link planted there. The
  // hidden file, if there is one, goes once the page has its name.
  void placeAsANewFile() {
    if (unnamed_) {
      if (!linkAsThePage()) raiseFileError(FileOperation::commitPage, EEXIST);
      closeAfterPlacing();
      return;
    }
    {
      exitActions::SignalsHeld held;
      if (::link(temporaryPath_.c_str(), pagePath_.c_str()) != 0) raiseFileError(FileOperation::commitPage, errno);
      if (commitSettlesTheRun_) held.keepUntilExit();
    }
    ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
    forgetTemporary(*std::exchange(place_, nullptr));
    closeAfterPlacing();
  }

  // The bytes are synced and the page is in place: a close that fails now
  // has nothing left to lose.
  void closeAfterPlacing() noexcept { ::close(descriptor_.release()); }

  // Gives the complete unnamed file a hidden name beside the page, for the
  // rename over it. A link cannot replace a file, so there is a moment,
  // between the link and the rename, when that name is there.
  void linkUnderAHiddenName() {
    const std::string pattern = temporaryPattern(pagePath_);
    const std::string from = descriptorPath(descriptor_.get());
    for (int attempt = 0; attempt < hiddenNameAttempts; ++attempt) {
      std::string name = hiddenName(pattern);
      exitActions::SignalsHeld held;
      if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        rememberNamed(std::move(name));
        return;
      }
      if (errno != EEXIST) raiseFileError(FileOperation::commitPage, errno);
    }
    raiseFileError(FileOperation::commitPage, EEXIST);
  }

  void renameOverThePage() {
    holdTheOldFile();
    {
      // When the page settles the run, no ending signal is taken once the
      // new page is in place. One that comes before the rename, or while a
      // failed rename is reported, still ends the run, and the old page is
      // still there.
      exitActions::SignalsHeld held;
      if (::rename(temporaryPath_.c_str(), pagePath_.c_str()) != 0) {
        const int failure = errno;
        letTheOldFileGo(OldFile::stays);
        raiseFileError(FileOperation::commitPage, failure);
      }
      if (commitSettlesTheRun_) held.keepUntilExit();
    }
    temporaryPath_.clear();
    forgetTemporary(*std::exchange(place_, nullptr));
    letTheOldFileGo(OldFile::replaced);
  }

  // With a remover of old files: opens the file the page replaces (O_PATH,
  // which needs no permission to read it and follows no link), so that the
  // rename takes away its last name but not its last reference and frees
  // none of its blocks. However the process ends, the system closes the
  // descriptor: nothing is left behind. Nothing when it cannot be opened
  // (no page there, no descriptor to spare): the rename then frees them
  // itself, as ever; so does a remover that has many held already.
  void holdTheOldFile() noexcept {
    if (oldFiles_ == nullptr || !oldFiles_->hasRoom()) return;
    oldFile_ = UniqueFd(::open(pagePath_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  }

  enum class OldFile { replaced, stays };
  // The old file let go: here, when it still has the page's name, so that
  // nothing is freed; else on the remover's thread, which frees its blocks.
  void letTheOldFileGo(OldFile old) noexcept {
    if (!oldFile_.isOpen()) return;
    if (old == OldFile::stays) {
      oldFile_.reset();
      return;
    }
    oldFiles_->add([fd = oldFile_.release()] { ::close(fd); });
  }

  // Remembers the hidden file just made, with the ending signals held, for
  // the exit actions to remove.
  void rememberNamed(std::string name) {
    try {
      place_ = &rememberTemporary(name);
    } catch (...) {
      ::unlink(name.c_str());
      throw;
    }
    temporaryPath_ = std::move(name);
  }

  // A replaced page keeps its permission bits, its extended attributes and
  // access ACL (and, when root writes it, its owner and group); a new one
  // gets those of any newly created file.
  void takePermissions(const PageTarget& target) {
    mode_t mode = 0666 & ~currentUmask();
    if (target.existing) {
      // The owner goes first: changing it may clear the set-id bits.
      if (::geteuid() == 0 &&
          ::fchown(descriptor_.get(), target.existing->st_uid, target.existing->st_gid) != 0) {
        raiseFileError(FileOperation::createOutput, errno);
      }
      // The ACL's mask and the group bits of the mode stand for each other:
      // the mode set after it is the old page's, whose group bits were its mask.
      copyExtendedAttributes(target.path, descriptor_.get());
      mode = target.existing->st_mode & 07777;
    }
    if (::fchmod(descriptor_.get(), mode) != 0) raiseFileError(FileOperation::createOutput, errno);
  }

  // Makes the rename itself durable. A directory that cannot be opened for
  // reading, or a file system that cannot sync one, is left as it is: the
  // page is already in place.
  void syncDirectory() { syncFolderEntries(directory_); }

  void discard() noexcept {
    letTheOldFileGo(OldFile::stays);
    descriptor_.reset();
    if (temporaryPath_.empty()) return;
    ::unlink(temporaryPath_.c_str());
    forgetTemporary(*std::exchange(place_, nullptr));
    temporaryPath_.clear();
  }

  std::string pageName_;  // as the user named it
  std::string pagePath_;
  std::string directory_ = directoryOf(pagePath_);
  std::string temporaryPath_;  // the hidden file's; empty while there is none
  TemporaryPlace* place_ = nullptr;  // where the exit action finds it meanwhile
  OldFileRemoval* oldFiles_;          // none: the rename frees the old file
  UniqueFd oldFile_;  // the file the page replaces, held across the rename
  bool commitSettlesTheRun_;
  bool replaceExisting_;
  bool pageExisted_;
  bool unnamed_ = false;  // the file has no name until commit
  off_t written_ = 0;      // bytes of the page so far
  off_t writtenBack_ = 0;  // those whose write-back has been started
  UniqueFd descriptor_;
};

// A page handed over complete, for a committer to sync and put in place.
class PendingPage final : public PendingOutput {
 public:
  explicit PendingPage(std::unique_ptr<PageFile> file) : file_(std::move(file)) {}
  void makeDurable() override { file_->makeDurable(); }
  void place() override { file_->place(); }
  const std::string& folder() const override { return file_->directory(); }

 private:
  std::unique_ptr<PageFile> file_;
};

// The page's sink: committed in place, or handed over once complete with
// its write-back started.
class PageSink final : public ByteSink {
 public:
  PageSink(std::unique_ptr<PageFile> file, const OutputHandover& handover)
      : file_(std::move(file)), handover_(handover) {}
  void write(const char* data, std::size_t size) override { file_->write(data, size); }
  void commit() override {
    if (!handover_) {
      file_->commit();
      return;
    }
    file_->startWriteBackOfTheRest();
    handover_(std::make_unique<PendingPage>(std::move(file_)));
  }

 private:
  std::unique_ptr<PageFile> file_;
  OutputHandover handover_;
};

class ListingSource : public ByteSource {
 public:
  ListingSource(const std::string& name, UniqueFd descriptor, const struct stat& opened)
      : name_(name), descriptor_(std::move(descriptor)), opened_(fileStampOf(opened)) {}

  std::size_t read(char* buffer, std::size_t size) override {
    ReadResult got = readSome(descriptor_.get(), buffer, size);
    if (got.error != 0) throw RunError(fileErrorNumber(FileOperation::readListing, got.error), name_);
    return got.count;
  }
  std::optional<FileStamp> opened() const override { return opened_; }

 private:
  std::string name_;
  UniqueFd descriptor_;
  FileStamp opened_;
};

// Refuses a listing that another process is writing under a lock. A file
// system without record locks is read without one.
void lockForReading(int descriptor) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(descriptor, F_SETLK, &lock) != 0 && (errno == EACCES || errno == EAGAIN)) {
    raiseFileError(FileOperation::openListing, Refusal::listingLocked);
  }
}

}  // namespace

std::unique_ptr<ByteSink> PosixFileSystem::createOutput(const std::string& name) {
  try {
    return createPageNamed(name);
  } catch (const RunError& error) {
    throw error.about(name);
  }
}

std::unique_ptr<ByteSource> PosixFileSystem::openListing(const std::string& name) {
  try {
    return openListingNamed(name);
  } catch (const RunError& error) {
    throw error.about(name);
  }
}

std::string PosixFileSystem::systemName(const std::string& name, FileOperation operation) const {
  checkName(name, operation);
  if (!settings_.namesInCodePage437) return name;
  std::string converted = utf8Name(name);
  checkName(converted, operation);
  return converted;
}

std::unique_ptr<ByteSink> PosixFileSystem::createPageNamed(const std::string& name) {
  if (!settings_.replaceExisting) {
    const std::string path = systemName(name, FileOperation::createOutput);
    if (path.back() == '/') raiseFileError(FileOperation::createOutput, Refusal::directory);
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) raiseFileError(FileOperation::createOutput, EEXIST);
    if (errno != ENOENT) raiseFileError(FileOperation::createOutput, errno);
    requireDirectory(directoryOf(path));
    replacedPage_.reset();
    return std::make_unique<PageSink>(
        std::make_unique<PageFile>(name, PageTarget{path, std::nullopt}, settings_, oldFiles_), handover_);
  }
  const std::string path = systemName(name, FileOperation::createOutput);
  if (settings_.foreignLinksRefused) requireOwnedPath(path, PathEnd::file);
  PageTarget target = resolvePageTarget(path);
  replacedPage_.reset();
  if (target.existing) {
    checkReplaceable(target);
    replacedPage_ = FileIdentity{target.existing->st_dev, target.existing->st_ino};
  }
  return std::make_unique<PageSink>(std::make_unique<PageFile>(name, target, settings_, oldFiles_), handover_);
}

std::unique_ptr<ByteSource> PosixFileSystem::openListingNamed(const std::string& name) {
  const std::string path = systemName(name, FileOperation::openListing);
  // O_NONBLOCK: opening a FIFO without a writer must not wait for one.
  UniqueFd descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!descriptor.isOpen()) {
    int failure = errno;
    if (failure == ENOENT) requireDirectory(directoryOf(path));
    raiseFileError(FileOperation::openListing, failure);
  }
  struct stat info {};
  if (::fstat(descriptor.get(), &info) != 0) raiseFileError(FileOperation::openListing, errno);
  if (S_ISDIR(info.st_mode)) raiseFileError(FileOperation::openListing, Refusal::directory);
  if (!S_ISREG(info.st_mode)) raiseFileError(FileOperation::openListing, Refusal::notRegularFile);
  if (replacedPage_ && replacedPage_->device == info.st_dev && replacedPage_->inode == info.st_ino) {
    raiseFileError(FileOperation::openListing, Refusal::listingIsPage);
  }
  lockForReading(descriptor.get());
  int flags = ::fcntl(descriptor.get(), F_GETFL);
  if (flags < 0 || ::fcntl(descriptor.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    raiseFileError(FileOperation::openListing, errno);
  }
  return std::make_unique<ListingSource>(name, std::move(descriptor), info);
}

}  // namespace dirlume
