// The files of one run or one page job: the output files it writes (the
// page, and in a board build the lists, the state file and the index) and
// the listing it reads.
#pragma once

#include <memory>
#include <string>

#include "system/byte_stream.h"

namespace dirlume {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Prepares the output file `name` for writing. Nothing of an existing file
  // of that name changes before the sink is committed. Raises the numbered
  // error of the failure (a missing directory, a refused or bad name ...).
  virtual std::unique_ptr<ByteSink> createOutput(const std::string& name) = 0;
  // Opens the listing `name` for reading. Raises the numbered error of the
  // failure, and 75 when the listing is the output file being written.
  virtual std::unique_ptr<ByteSource> openListing(const std::string& name) = 0;
};

}  // namespace dirlume
