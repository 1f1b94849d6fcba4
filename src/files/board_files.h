// The files of a whole-board build, beyond those of one page job: a file
// system for each job, the times, sizes and identities of files, the output
// folder, the state file read a piece at a time, and the lock that keeps two builds of one folder apart. The
// real ones are the POSIX file system's (posix_board_files.h); tests use
// memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "files/file_system.h"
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

class BoardFiles {
 public:
  virtual ~BoardFiles() = default;
  // A file system for one job at a time, to write its output files and read
  // its listing through; jobs running at once each have their own.
  virtual std::unique_ptr<FileSystem> jobFiles() = 0;
  // The size and time of a regular file; nothing when there is none.
  virtual std::optional<FileTime> fileTime(const std::string& path) = 0;
  // Creates the folder and the folders above it that are missing. Raises
  // the numbered error about `path` when it cannot.
  virtual void makeFolder(const std::string& path) = 0;
  // The regular file `path` opened to be read a piece at a time; nothing
  // when there is no file of that name. Raises the numbered error about
  // `path` when it cannot be opened, and its reads raise theirs.
  virtual std::unique_ptr<ByteSource> openFile(const std::string& path) = 0;
  // Takes the build lock of `folder`, waiting while another build holds it;
  // calls `waiting` once before such a wait. Raises the numbered error about
  // the lock file when it cannot be opened.
  virtual std::unique_ptr<BuildLock> lockFolder(const std::string& folder, const std::function<void()>& waiting) = 0;
};

}  // namespace dirlume
