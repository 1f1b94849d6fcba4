// ByteView: bytes held in memory by the caller, read as a source, once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "system/byte_stream.h"

namespace dirlume {

// The bytes must outlive the source.
class ByteView final : public ByteSource {
 public:
  explicit ByteView(std::string_view bytes) : rest_(bytes) {}

  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t count = std::min(size, rest_.size());
    std::memcpy(buffer, rest_.data(), count);
    rest_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view rest_;
};

}  // namespace dirlume
