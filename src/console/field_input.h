// Reading one typed answer at a screen position: the line editor, then the
// answer rule, with "Redo from start" for a line holding more than one value.
#pragma once

#include <string>

#include "console/console.h"
#include "console/keys.h"

namespace dirlume {

// Raises error 5 for a position outside the screen, before any key is read.
// Leaves the cursor at column 1 of the row below the one it stood on when
// Enter was pressed, its mark hidden. A refused line typed on row r shows
// "Redo from start" on row r + 2 and is typed again from row r + 3, column 1.
// Ctrl-C (or Ctrl-Break) shows the break message and throws BreakRequested.
std::string readAnswer(Console& console, KeySource& keys, int row, int column);

}  // namespace dirlume
