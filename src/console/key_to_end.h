// The last prompt of a run that ends from inside: "Hit any key to return to
// system" and the one key that acknowledges it.
#pragma once

#include "console/console.h"
#include "console/keys.h"

namespace dirlume {

// What a key source with no more input means while the key is awaited.
enum class InputRunOut {
  raises,       // the error goes on to the caller
  endsTheWait,  // there is no key to wait for: the prompt is done without one
};

// Writes "Hit any key to return to system" at the start of the next row,
// pauses, drops the keys typed ahead, waits for one key (not shown) and ends
// the line.
void waitForKeyToEnd(Console& console, KeySource& keys, InputRunOut runOut);

}  // namespace dirlume
