// Bytes kept while a page's end is awaited and read back in pieces: in
// memory while they are few, then in an unnamed temporary file, so that
// holding the rows of a very large listing costs little memory.
#pragma once

#include <cstddef>
#include <string>

#include "system/output_writer.h"

namespace dirlume {

class SpillStore {
 public:
  // What may stay in memory: the rows of an area of some 80,000 files, so
  // that only the very largest areas pay for writing theirs out and reading
  // them back.
  static constexpr std::size_t defaultMemoryLimit = 16 * 1024 * 1024;

  // Past `memoryLimit` bytes the store moves to a file in `TMPDIR`, else
  // /var/tmp (a disk, where /tmp may be memory), opened with O_TMPFILE: it
  // has no name, is readable by its owner only and is gone when the store
  // is, however the run ends. Where no such file can be made the bytes
  // stay in memory.
  explicit SpillStore(std::size_t memoryLimit = defaultMemoryLimit);
  ~SpillStore();
  SpillStore(const SpillStore&) = delete;
  SpillStore& operator=(const SpillStore&) = delete;

  // Raises a RunError when the file cannot take the bytes.
  void append(const char* data, std::size_t size);
  std::size_t size() const { return size_; }
  bool inFile() const { return file_ >= 0; }
  // Writes bytes [start, end) to `out`.
  void copyTo(OutputWriter& out, std::size_t start, std::size_t end) const;

 private:
  void moveToFile();

  std::size_t memoryLimit_;
  std::string memory_;
  int file_ = -1;
  bool fileRefused_ = false;
  std::size_t size_ = 0;
};

}  // namespace dirlume
