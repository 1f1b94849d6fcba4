// The break message and the key that acknowledges it.
#include "console/break_message.h"

#include <chrono>
#include <cstdint>
#include <string_view>

#include "errors/run_error.h"

namespace dirlume {

namespace {

// Long enough that a key still held down from the break is not taken as the
// acknowledgement.
constexpr std::chrono::milliseconds breakPause{250};

// Written where the line ends, character by character: a word that does not
// fit on the row goes on at the start of the next one.
constexpr std::string_view breakWord = "*Break*";

}  // namespace

void breakOffRun(Console& console, KeySource& keys) {
  for (char code : breakWord) console.putChar(static_cast<std::uint8_t>(code));
  keys.discardTypeahead();
  console.lineEnd();
  console.print("Hit any key to return to system");
  keys.pause(breakPause);
  keys.discardTypeahead();
  keys.readKey();
  console.lineEnd();
  throw BreakRequested{};
}

}  // namespace dirlume
