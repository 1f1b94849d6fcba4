// The seam between the conversion and the file system: a source the listing
// is read from and a sink the page is written to. The real ones are files;
// tests use memory and injected failures.
#pragma once

#include <cstddef>
#include <optional>

#include "system/file_stamp.h"

namespace dirlume {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes into `buffer`; 0 means the end of the data.
  // A failure raises a RunError with its number.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  // The file the source reads, as it was when opened; nothing for a source
  // that is no file.
  virtual std::optional<FileStamp> opened() const { return std::nullopt; }
};

class ByteSink {
 public:
  // A sink destroyed before commit() leaves no trace of what was written:
  // an earlier file of the same name stays as it was.
  virtual ~ByteSink() = default;
  // Writes all `size` bytes or raises a RunError.
  virtual void write(const char* data, std::size_t size) = 0;
  // Makes the bytes written so far the complete new content of the file.
  virtual void commit() = 0;
};

}  // namespace dirlume
