// The byte-level terminal under the console: bytes out for the screen, bytes
// in from the keyboard. The real one is the controlling terminal in raw mode.
#pragma once

#include <string_view>

namespace dirlume {

class TerminalOutput {
 public:
  virtual ~TerminalOutput() = default;
  // Writes all bytes at once.
  virtual void write(std::string_view bytes) = 0;
};

class TerminalInput {
 public:
  virtual ~TerminalInput() = default;
  // The next byte from the keyboard, or -1 when none arrived within
  // `timeoutMilliseconds` (a negative timeout waits as long as it takes).
  virtual int readByte(int timeoutMilliseconds) = 0;
  // Drops every byte typed ahead.
  virtual void discardInput() = 0;
};

}  // namespace dirlume
