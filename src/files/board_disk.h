// The files of a whole-board build beyond pages and listings: the times and
// sizes of files, the output folder, the state file. The real one is the
// POSIX file system; tests use memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "files/file_system.h"

namespace dirlume {

struct FileTime {
  std::int64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;  // since the epoch
};

class BoardDisk {
 public:
  virtual ~BoardDisk() = default;
  // A file system for one page job at a time; jobs running at once each
  // have their own.
  virtual std::unique_ptr<FileSystem> pageFiles() = 0;
  // The size and time of a regular file; nothing when there is none.
  virtual std::optional<FileTime> fileTime(const std::string& path) = 0;
  // Creates the folder and the folders above it that are missing. Raises
  // the numbered error about `path` when it cannot.
  virtual void makeFolder(const std::string& path) = 0;
  // The whole of a small file; nothing when it cannot be read.
  virtual std::optional<std::string> readSmallFile(const std::string& path) = 0;
};

class PosixBoardDisk final : public BoardDisk {
 public:
  std::unique_ptr<FileSystem> pageFiles() override;
  std::optional<FileTime> fileTime(const std::string& path) override;
  void makeFolder(const std::string& path) override;
  std::optional<std::string> readSmallFile(const std::string& path) override;
};

}  // namespace dirlume
