// The files of a whole-board build, beyond those of one page job: a file
// system for each job, the times, sizes and identities of files, the
// output folder and whose it is, the state file read a piece at a time, the
// lock that keeps two builds of one folder apart, and the leftovers of a
// build that was killed. The real ones are the POSIX file system's
// (posix_board_files.h); tests use memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "files/pending_output.h"
#include "system/file_stamp.h"

namespace dirlume {

// The name of the lock file in the output folder; it stays there.
inline constexpr const char* buildLockName = ".dirlume.lock";

// The size, time and identity of a file.
using FileTime = FileStamp;

// The build lock of an output folder, held until the object goes.
class BuildLock {
 public:
  virtual ~BuildLock() = default;
};

// How a build waits for the lock another build holds.
struct LockWait {
  // Called once before the wait.
  std::function<void()> waiting = {};
  // The longest wait; none: until the lock is free.
  std::optional<std::chrono::milliseconds> limit = {};
};

class BoardFiles {
 public:
  virtual ~BoardFiles() = default;
  // A file system for one job at a time, to write its output files and read
  // its listing through; jobs running at once each have their own.
  virtual std::unique_ptr<FileSystem> jobFiles() = 0;
  // The same, but each output committed is handed to `handover` complete,
  // to be synced and put in place there while the job goes on; the renames'
  // folders are then synced with syncFolder. Files that cannot hand over
  // commit in place.
  virtual std::unique_ptr<FileSystem> jobFiles(OutputHandover handover) {
    (void)handover;
    return jobFiles();
  }
  // Waits until the files that outputs replaced are gone: they are let go
  // off the committers' path. A build ends only once they are.
  virtual void settleRemovals() noexcept {}
  // Makes the renames in `folder` durable. Raises the numbered error about
  // the folder.
  virtual void syncFolder(const std::string& folder) { (void)folder; }
  // The size and time of a regular file; nothing when there is none.
  virtual std::optional<FileTime> fileTime(const std::string& path) = 0;
  // Creates the folder and the folders above it that are missing. Raises
  // the numbered error about `path` when it cannot, and 75 when a symbolic
  // link on the way to it, or the folder itself, belongs to another user
  // than the running one and root (then before anything is created).
  virtual void makeFolder(const std::string& path) = 0;
  // Raises 75 about `path` when a symbolic link on the way to it, itself
  // included, belongs to another user than the running one and root.
  virtual void refuseForeignLinks(const std::string& path) = 0;
  // The regular file `path` opened to be read a piece at a time; nothing
  // when there is no file of that name. Raises the numbered error about
  // `path` when it cannot be opened, and its reads raise theirs.
  virtual std::unique_ptr<ByteSource> openFile(const std::string& path) = 0;
  // Takes the build lock of `folder`, waiting as `wait` says while another
  // build holds it; nothing when the wait's limit has passed. Raises the
  // numbered error about the lock file when it cannot be opened.
  virtual std::unique_ptr<BuildLock> lockFolder(const std::string& folder, const LockWait& wait) = 0;
  // Removes from `folder` the hidden temporary files that writing the
  // files `names` (plain names in the folder) there leaves when the process
  // is killed (SIGKILL, a power cut): those of the writer's own naming that
  // are regular files of the running user and older than this build.
  // Nothing else is touched, and no link is followed.
  virtual void removeLeftovers(const std::string& folder, const std::vector<std::string>& names) = 0;
  // Removes from `folder` the regular files of the running user whose
  // names `stale` accepts. Nothing else is touched and no link is followed,
  // `folder` itself included: a folder that is a link is left alone.
  virtual void removeFilesNamed(const std::string& folder,
                                const std::function<bool(std::string_view)>& stale) = 0;
};

}  // namespace dirlume
