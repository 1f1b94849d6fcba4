// The screen model: 25 rows of 80 cells, each a code page 437 character code
// and an attribute byte, with the cursor and its visible mark.
#pragma once

#include <array>
#include <cstdint>

#include "console/palette.h"

namespace dirlume {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;
// The cursor column after a character went into column 80: the pending wrap.
inline constexpr int pendingWrapColumn = screenColumns + 1;
// Rows 1 to 24 scroll up at a line end on the last of them; row 25 is the
// key line and never scrolls.
inline constexpr int lastScrollingRow = screenRows - 1;
inline constexpr int keyLineRow = screenRows;

// Attribute bits: 0-3 foreground, 4-6 background, 7 blink.
struct Cell {
  std::uint8_t code = 32;
  std::uint8_t attribute = attributeOf(plainColours);
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorMark : std::uint8_t { hidden, underline, halfBlock };

struct CursorPlace {
  int row = 1;
  int column = 1;  // 1 to 81
  friend bool operator==(const CursorPlace&, const CursorPlace&) = default;
};

struct Screen {
  std::array<Cell, screenRows * screenColumns> cells{};
  CursorPlace cursor{};
  CursorMark mark = CursorMark::hidden;

  // Row 1 to 25, column 1 to 80.
  Cell& at(int row, int column) { return cells[static_cast<std::size_t>((row - 1) * screenColumns + column - 1)]; }
  const Cell& at(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * screenColumns + column - 1)];
  }
  friend bool operator==(const Screen&, const Screen&) = default;
};

}  // namespace dirlume
