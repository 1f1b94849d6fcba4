#include "console/stream_keys.h"

#include "errors/file_errors.h"
#include "errors/run_error.h"
#include "system/posix_io.h"

namespace dirlume {

std::size_t DescriptorBytes::read(char* buffer, std::size_t size) {
  ReadResult result = readSome(fd_, buffer, size);
  if (result.error != 0) raiseFileError(FileOperation::readStandardInput, result.error);
  return result.count;
}

int StreamKeys::nextByte() {
  if (start_ == end_) {
    if (ended_) return -1;
    start_ = 0;
    end_ = input_.read(buffer_.data(), buffer_.size());
    if (end_ == 0) {
      ended_ = true;
      return -1;
    }
  }
  return static_cast<unsigned char>(buffer_[start_++]);
}

Key StreamKeys::readKey() {
  for (;;) {
    int byte = nextByte();
    if (byte < 0) {
      if (!lineOpen_) raiseError(inputPastEnd);
      lineOpen_ = false;
      return characterKey(13);
    }
    if (byte == '\n') {
      lineOpen_ = false;
      return characterKey(13);
    }
    bool typed = byte == '\t' || (byte >= 32 && byte != 127 && byte != 253);
    if (typed) {
      lineOpen_ = true;
      return characterKey(static_cast<std::uint8_t>(byte));
    }
  }
}

}  // namespace dirlume
