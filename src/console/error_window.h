// The one place every failure of a run ends: the error window with the error
// number and its meaning over the lower part of the entry form.
#pragma once

#include "console/console.h"
#include "console/keys.h"

namespace dirlume {

// Shows `errorNumber` in the error window, finishes the console and gives
// the exit status of the failed run (the error number).
int errorTrap(Console& console, KeySource& keys, int errorNumber);

// An error raised while the trap itself was drawing: no second window, but
// a plain message and a key press before the program ends.
int reportErrorInTrap(Console& console, KeySource& keys, int errorNumber);

}  // namespace dirlume
