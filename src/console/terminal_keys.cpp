/*
 * Decodes terminal bytes into keys through one queue, readAhead_: polling and the decoder's
 * returned bytes fill it, and it is emptied before the device is read again.
 */
#include "console/terminal_keys.h"

#include <thread>

#include "console/key_decoder.h"

namespace dirlume {

// The decoder's view of the terminal: the bytes read ahead come first.
class TerminalKeys::Bytes final : public KeyBytes {
 public:
  explicit Bytes(TerminalKeys& keys) : keys_(keys) {}

  int next(int timeoutMilliseconds) override {
    if (keys_.readAhead_.empty()) return keys_.input_.readByte(timeoutMilliseconds);
    std::uint8_t byte = keys_.readAhead_.front();
    keys_.readAhead_.pop_front();
    return byte;
  }

  // Goes in front, so several bytes must be handed back last first: after reading A then B, give
  // back B, then A.
  void giveBack(std::uint8_t byte) override { keys_.readAhead_.push_front(byte); }

 private:
  TerminalKeys& keys_;
};

Key TerminalKeys::readKey() {
  Bytes bytes(*this);
  return decodeKey(bytes);
}

bool TerminalKeys::keyWaiting() {
  if (!readAhead_.empty()) return true;
  int byte = input_.readByte(0);
  if (byte < 0) return false;
  readAhead_.push_back(static_cast<std::uint8_t>(byte));
  return true;
}

void TerminalKeys::discardTypeahead() {
  // Bytes already taken off the device are out of discardInput's reach, so they are dropped here.
  readAhead_.clear();
  input_.discardInput();
}

void TerminalKeys::pause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

}  // namespace dirlume
