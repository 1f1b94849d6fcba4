// The line editor: one line typed and edited at the cursor, in overwrite or
// insert mode, with word moves, Tab stops and batched echo of typed-ahead keys.
#pragma once

#include <cstddef>
#include <string>

#include "console/console.h"
#include "console/keys.h"

namespace dirlume {

inline constexpr std::size_t maxLineLength = 255;
// Typed-ahead characters collected before they are placed with one redraw.
inline constexpr std::size_t maxPendingCharacters = 16;

// The line being edited. Character i of `lineText` stands i cells after the
// place where editing started, and the console's cursor stands on the cell
// of `caret` whenever a key is awaited.
struct EditLine {
  std::string lineText;   // at most maxLineLength characters
  std::size_t caret = 0;  // 0 to lineText.size()
  bool insertMode = false;
  std::string pending;    // typed, not yet placed into lineText
};

// Edits one line at the cursor until Enter and gives it. The cursor is left
// where it stood when Enter was pressed, with its mark hidden. Ctrl-C and
// Ctrl-Break show the break message and throw BreakRequested.
std::string editLine(Console& console, KeySource& keys);

}  // namespace dirlume
