// StringSink: an output's bytes gathered in a string, for the fuzz targets
// that read back what a writer wrote.
#pragma once

#include <cstddef>
#include <string>

#include "system/byte_stream.h"

namespace dirlume::fuzz {

class StringSink final : public ByteSink {
 public:
  explicit StringSink(std::string& bytes) : bytes_(bytes) {}
  void write(const char* data, std::size_t size) override { bytes_.append(data, size); }
  void commit() override {}

 private:
  std::string& bytes_;
};

}  // namespace dirlume::fuzz
