/*
 * Keeps the cell grid, cursor and current attribute, and applies the wrap and scroll rules to
 * them. Text passes from write to writeChar, which calls newLine when a wrap is pending, and
 * newLine scrolls at the bottom. These private steps do not refresh, so a caller has to do so
 * after its last change. Blanked and written cells take the attribute current at that moment, so
 * colours must be set before clearing or printing.
 */
#include "console/console.h"

#include <algorithm>
#include <string>

#include "text/numbers.h"
#include "errors/run_error.h"

namespace dirlume {
namespace {

constexpr std::uint8_t blank = 32;

// Each of the ten keys owns eight cells of the key line; no key has a label.
constexpr int keyLineEntryWidth = 8;
constexpr int keyLineEntries = 10;

}  // namespace

Console::Console(Display& display) : display_(display) {}

void Console::clear() {
  for (int row = 1; row <= lastScrollingRow; ++row) blankRow(row);
  if (keyLineShown_) {
    drawKeyLine();
  } else {
    blankRow(keyLineRow);
  }
  screen_.cursor = CursorPlace{1, 1};
  refresh();
}

void Console::locate(int row, int column) {
  int lastRow = keyLineShown_ ? lastScrollingRow : keyLineRow;
  // Checked before the cursor is touched, so a refused call changes nothing. Column 81 is refused
  // too: a pending wrap arises only from writing.
  if (row < 1 || row > lastRow || column < 1 || column > screenColumns) raiseError(illegalFunctionCall);
  screen_.cursor = CursorPlace{row, column};
  refresh();
}

void Console::setColor(int foreground, int background) {
  if (foreground < 0 || foreground > colour::lastBlinkingForeground || background < 0 ||
      background > colour::lastBackground) {
    raiseError(illegalFunctionCall);
  }
  const bool blinking = foreground >= colour::foregroundColours;
  // Only cells written or blanked later use the new attribute; those already on the screen keep
  // theirs.
  attribute_ = static_cast<std::uint8_t>(attributeOf(ColourPair{foreground, background}) |
                                         (blinking ? blinkAttribute : 0));
  refresh();
}

void Console::print(std::string_view text) {
  write(text);
  refresh();
}

void Console::printLine(std::string_view text) {
  write(text);
  newLine();
  refresh();
}

void Console::printNumber(float value, bool endLine) { printNumberText(formatNumber(value), endLine); }

void Console::printNumber(std::int16_t value, bool endLine) { printNumberText(formatNumber(value), endLine); }

void Console::lineEnd() {
  newLine();
  refresh();
}

void Console::putChar(std::uint8_t code) {
  writeChar(code);
  refresh();
}

void Console::stepBack() {
  CursorPlace& cursor = screen_.cursor;
  // A pending wrap in column 81 steps back to column 80 of the same row. At row 1, column 1 the
  // cursor stays.
  if (cursor.column > 1) {
    --cursor.column;
  } else if (cursor.row > 1) {
    --cursor.row;
    cursor.column = screenColumns;
  }
  refresh();
}

CursorPlace Console::cursorPosition() const { return screen_.cursor; }

void Console::setCursorMark(CursorMark mark) {
  screen_.mark = mark;
  refresh();
}

void Console::beep() {
  display_.beep();
  refresh();
}

void Console::toggleKeyLine() {
  keyLineShown_ = !keyLineShown_;
  if (keyLineShown_) {
    drawKeyLine();
  } else {
    blankRow(keyLineRow);
  }
  refresh();
}

// The display gives the terminal back here; a refresh after it would draw on
// a terminal that is no longer ours.
void Console::finish() { display_.finish(screen_); }

void Console::printNumberText(const std::string& numberText, bool endLine) {
  write(numberText + " ");
  if (endLine) newLine();
  refresh();
}

void Console::write(std::string_view text) {
  // From column 75 there is room for 6 bytes: a text of 6 fits and leaves a wrap pending, one of 7
  // starts on the next row. A text longer than a whole row is still broken by writeChar.
  int roomLeft = pendingWrapColumn - screen_.cursor.column;
  if (text.size() > static_cast<std::size_t>(roomLeft) && screen_.cursor.column != 1) newLine();
  for (char byte : text) writeChar(static_cast<std::uint8_t>(byte));
}

void Console::writeChar(std::uint8_t code) {
  // The wrap waits for the next character, so filling column 80 of row 24 does not scroll by
  // itself.
  if (screen_.cursor.column == pendingWrapColumn) newLine();
  screen_.at(screen_.cursor.row, screen_.cursor.column) = Cell{code, attribute_};
  ++screen_.cursor.column;
}

void Console::newLine() {
  CursorPlace& cursor = screen_.cursor;
  cursor.column = 1;
  // Row 25 counts as past the end: the cursor returns to row 24 and the rows above the key line
  // scroll.
  if (cursor.row >= lastScrollingRow) {
    cursor.row = lastScrollingRow;
    scroll();
  } else {
    ++cursor.row;
  }
}

void Console::scroll() {
  auto viewPortEnd = screen_.cells.begin() + lastScrollingRow * screenColumns;
  // Rows 2 to 24 move up by one. The ranges overlap, but copying forward reads each cell before it
  // is overwritten.
  std::copy(screen_.cells.begin() + screenColumns, viewPortEnd, screen_.cells.begin());
  blankRow(lastScrollingRow);
}

void Console::blankRow(int row) {
  for (int column = 1; column <= screenColumns; ++column) screen_.at(row, column) = Cell{blank, attribute_};
}

void Console::drawKeyLine() {
  blankRow(keyLineRow);
  for (int key = 1; key <= keyLineEntries; ++key) {
    std::string digits = std::to_string(key);
    // Key 2 starts in column 9 and key 10 in column 73, its second digit going to column 74. Only
    // the code is replaced, so the attribute set by blankRow stays.
    int column = (key - 1) * keyLineEntryWidth + 1;
    for (char digit : digits) screen_.at(keyLineRow, column++).code = static_cast<std::uint8_t>(digit);
  }
}

void Console::refresh() { display_.refresh(screen_); }

}  // namespace dirlume
