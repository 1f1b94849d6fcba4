// The break message and the key that acknowledges it.
#include "console/break_message.h"

#include <chrono>

#include "errors/run_error.h"

namespace dirlume {

namespace {

// Long enough that a key still held down from the break is not taken as the
// acknowledgement.
constexpr std::chrono::milliseconds breakPause{250};

}  // namespace

void breakOffRun(Console& console, KeySource& keys) {
  console.print("*Break*");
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
