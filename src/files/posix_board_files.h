// The files of a whole-board build on a POSIX system: a PosixFileSystem for
// each job (which follows no other user's symbolic link), the sizes and
// times stat gives, and the build lock: an open file description's write
// lock on the lock file in the output folder, a file only its owner may
// open, held while the file is open.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files/board_files.h"
#include "files/old_file_removal.h"
#include "files/posix_file_system.h"

namespace dirlume {

class PosixBoardFiles final : public BoardFiles {
 public:
  // `jobSettings`: those of each job's file system, which refuses other
  // users' links whatever they say. The build's time, before which a
  // leftover must have been changed, is the moment this object is made.
  explicit PosixBoardFiles(PosixFileSystem::Settings jobSettings = {});

  std::unique_ptr<FileSystem> jobFiles() override;
  std::unique_ptr<FileSystem> jobFiles(OutputHandover handover) override;
  void settleRemovals() noexcept override;
  void syncFolder(const std::string& folder) override;
  std::optional<FileTime> fileTime(const std::string& path) override;
  void makeFolder(const std::string& path) override;
  void refuseForeignLinks(const std::string& path) override;
  std::unique_ptr<ByteSource> openFile(const std::string& path) override;
  // A file system without locks builds without one.
  std::unique_ptr<BuildLock> lockFolder(const std::string& folder, const LockWait& wait) override;
  void removeLeftovers(const std::string& folder, const std::vector<std::string>& names) override;
  void removeFilesNamed(const std::string& folder, const std::function<bool(std::string_view)>& stale) override;

 private:
  PosixFileSystem::Settings jobSettings_;
  std::int64_t startedNanoseconds_;
  // Where each job's file system leaves the old files it replaced, let go
  // by as many threads as a build has jobs by default, as freeing them is
  // as much work as each committer had with it; goes (and waits for them)
  // before anything else does.
  std::unique_ptr<OldFileRemoval> oldFiles_ =
      std::make_unique<OldFileRemoval>(std::max(std::thread::hardware_concurrency(), 1u));
};

}  // namespace dirlume
