// The keyboard of the real terminal as a key source: the bytes of the
// terminal input decoded into keys.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>

#include "console/keys.h"
#include "console/terminal.h"

namespace dirlume {

class TerminalKeys : public KeySource {
 public:
  explicit TerminalKeys(TerminalInput& input) : input_(input) {}

  Key readKey() override;
  // Looks for a byte without waiting; a byte found is kept for readKey.
  bool keyWaiting() override;
  void discardTypeahead() override;
  // Sleeps; keys typed meanwhile stay waiting.
  void pause(std::chrono::milliseconds duration) override;

 private:
  class Bytes;
  TerminalInput& input_;
  std::deque<std::uint8_t> readAhead_;  // read but not yet decoded
};

}  // namespace dirlume
