// The files of a whole-board build on a POSIX system: a PosixFileSystem for
// each job, the sizes and times stat gives, and the build lock an exclusive
// flock on the lock file in the output folder, held while the file is open.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "files/board_files.h"

namespace dirlume {

class PosixBoardFiles final : public BoardFiles {
 public:
  std::unique_ptr<FileSystem> jobFiles() override;
  std::optional<FileTime> fileTime(const std::string& path) override;
  void makeFolder(const std::string& path) override;
  std::unique_ptr<ByteSource> openFile(const std::string& path) override;
  // A file system without locks builds without one.
  std::unique_ptr<BuildLock> lockFolder(const std::string& folder, const std::function<void()>& waiting) override;
};

}  // namespace dirlume
