#include "console/key_to_end.h"

#include <chrono>

#include "errors/run_error.h"

namespace dirlume {
namespace {

// Long enough that a key still held down from what ended the run is not
// taken as the acknowledgement.
constexpr std::chrono::milliseconds keyToEndPause{250};

}  // namespace

void waitForKeyToEnd(Console& console, KeySource& keys, InputRunOut runOut) {
  console.lineEnd();
  console.print("Hit any key to return to system");
  keys.pause(keyToEndPause);
  keys.discardTypeahead();
  try {
    keys.readKey();
  } catch (const RunError&) {
    if (runOut == InputRunOut::raises) throw;
  }
  console.lineEnd();
}

}  // namespace dirlume
