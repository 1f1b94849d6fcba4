// The break message and the key that acknowledges it.
#include "console/break_message.h"

#include <cstdint>
#include <string_view>

#include "console/key_to_end.h"
#include "errors/run_error.h"

namespace dirlume {

namespace {

// Written where the line ends, character by character: a word that does not
// fit on the row goes on at the start of the next one.
constexpr std::string_view breakWord = "*Break*";

}  // namespace

void breakOffRun(Console& console, KeySource& keys) {
  for (char code : breakWord) console.putChar(static_cast<std::uint8_t>(code));
  keys.discardTypeahead();
  waitForKeyToEnd(console, keys, InputRunOut::raises);
  throw BreakRequested{};
}

}  // namespace dirlume
