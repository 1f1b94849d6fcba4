// Breaking off the run from the keyboard: what Ctrl-C and Ctrl-Break do
// while an answer is being typed.
#pragma once

#include "console/console.h"
#include "console/keys.h"

namespace dirlume {

// Shows "*Break*" at the cursor and "Hit any key to return to system" at the
// start of the next row, waits for one key (typed-ahead keys are dropped and
// the key is not shown), moves to the start of the next row and throws
// BreakRequested.
[[noreturn]] void breakOffRun(Console& console, KeySource& keys);

}  // namespace dirlume
