// ListingReader: the open listing, read forward once, line by line, through
// a 64 KiB buffer.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "system/byte_stream.h"

namespace dirlume {

class ListingReader {
 public:
  static constexpr std::size_t bufferSize = 64 * 1024;

  explicit ListingReader(std::unique_ptr<ByteSource> source);

  // Replaces `line` with the next line of the listing. CR LF, CR alone and LF
  // alone each end a line and are not stored; NUL bytes are dropped; Ctrl-Z
  // ends the listing for good; a last line without a line end is returned
  // whole. Raises error 62 when no byte is left and error 5 when the line
  // would grow beyond 32,767 bytes.
  void readLine(std::string& line);

  // True when nothing is left before the physical end or a Ctrl-Z; stays
  // true from then on. Otherwise the next byte stays unread.
  bool atEnd() { return !byteAvailable(); }

 private:
  static constexpr char endOfFileMark = 26;  // Ctrl-Z

  // Whether an unread byte other than Ctrl-Z is in the buffer, refilling it
  // when it is used up.
  bool byteAvailable() {
    return (position_ < count_ && buffer_[position_] != endOfFileMark) || refill();
  }
  // The rest of byteAvailable(): refills a used-up buffer and notes the end
  // of the listing when it is met.
  bool refill();

  std::unique_ptr<ByteSource> source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t count_ = 0;     // bytes in the buffer
  std::size_t position_ = 0;  // the next unread byte
  bool ended_ = false;        // the physical end or a Ctrl-Z has been met
};

}  // namespace dirlume
