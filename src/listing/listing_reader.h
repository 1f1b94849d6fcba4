// ListingReader: the open listing, read forward once, line by line, through
// a 64 KiB buffer.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "system/byte_stream.h"

namespace dirlume {

class ListingReader {
 public:
  static constexpr std::size_t bufferSize = 64 * 1024;

  explicit ListingReader(std::unique_ptr<ByteSource> source);

  // Replaces `line` with the next line of the listing. CR LF, CR alone and LF
  // alone each end a line and are not stored; NUL bytes are dropped; a last
  // line without a line end is returned whole. A run of Ctrl-Z's with
  // nothing after it but NUL bytes ends the listing; a run with more text
  // after it ends the line it stands in, and one at the start of a line is
  // passed over. Raises error 62 when no byte is left and error 5 when the
  // line would grow beyond 32,767 bytes.
  void readLine(std::string& line);

  // The same line as a view, valid until the next line is read: into the
  // read buffer when the line stands whole in it, so that it is not copied.
  std::string_view nextLine() {
    if (!byteAvailable()) raiseInputPastEnd();
    return availableLine();
  }

  // nextLine() right after atEnd() gave false: the byte it looked at is
  // still the next, so it is not looked at again.
  std::string_view nextLineAfterAtEnd() { return availableLine(); }

  // Whether the line nextLine() gave last may hold a TAB: false only when
  // its end was found in the buffer with no byte below 27 before it, told
  // while the end was looked for.
  bool lineMayHoldTab() const { return lineMayHoldTab_; }

  // True when nothing is left but Ctrl-Z's and NULs; stays true from then
  // on. Otherwise the next byte stays unread.
  bool atEnd() { return !byteAvailable(); }

  // True once a Ctrl-Z with more text after it has been passed, and so for
  // every line read from then on: the lines that a listing ended for good
  // at its first Ctrl-Z would not have.
  bool pastEndMark() {
    byteAvailable();
    return markPassed_;
  }
  // The same right after atEnd(), which has looked at the next byte.
  bool markPassed() const { return markPassed_; }

 private:
  static constexpr char endOfFileMark = 26;  // Ctrl-Z

  // Whether an unread byte other than Ctrl-Z is in the buffer, refilling it
  // when it is used up and passing over a run of Ctrl-Z's.
  bool byteAvailable() {
    return (position_ < count_ && buffer_[position_] != endOfFileMark) || refill();
  }
  // The rest of byteAvailable(): refills a used-up buffer, passes over
  // Ctrl-Z's, and notes the end of the listing when it is met.
  bool refill();
  // The next line, a byte of which is known to be left.
  std::string_view availableLine();
  [[noreturn]] static void raiseInputPastEnd();
  // Reads the next bytes into a used-up buffer; false at the physical end.
  bool fill();
  // Passes the run of Ctrl-Z's (and NULs) at the read position: the end of
  // the listing when nothing follows it, otherwise an end mark passed.
  void passEndMarks();

  std::unique_ptr<ByteSource> source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t count_ = 0;     // bytes in the buffer
  std::size_t position_ = 0;  // the next unread byte
  bool ended_ = false;        // the physical end, or Ctrl-Z's with nothing after them, has been met
  bool markPassed_ = false;   // a Ctrl-Z with more text after it has been passed
  bool lineMayHoldTab_ = true;
  std::string crossing_;      // a line that does not stand whole in the buffer, gathered
};

}  // namespace dirlume
