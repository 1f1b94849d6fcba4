// The console: the 80x25 colour text screen the whole user interface is
// drawn on, with its wrap, line-end and scroll rules. Every operation that
// changes something hands the screen to the display before it returns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/display.h"
#include "console/palette.h"
#include "console/screen.h"

namespace dirlume {

class Console {
 public:
  // Starts with attribute 7 (light grey on black), the key line off and the
  // cursor mark hidden; the first operation of a run is clear().
  explicit Console(Display& display);

  // Blanks the screen in the current attribute (row 25 shows the key line
  // while it is on); the cursor goes to row 1, column 1.
  void clear();
  // Raises error 5, with no effect, outside rows 1-24 (25 while the key line
  // is off) and columns 1-80. Cancels a pending wrap.
  void locate(int row, int column);
  // Raises error 5, with no effect, outside foreground 0-31, background 0-15.
  // Backgrounds 8-15 show as 0-7; foregrounds 16-31 are 0-15 blinking.
  void setColor(int foreground, int background);
  void setColor(ColourPair colours) { setColor(colours.foreground, colours.background); }
  // A text longer than the room left on the row starts on the next row,
  // unless the cursor stands in column 1; then every byte goes to putChar.
  void print(std::string_view text);
  void printLine(std::string_view text);
  // The number text and one blank, as one text through the rule of print,
  // then a line end when `endLine` is set.
  void printNumber(float value, bool endLine);
  void printNumber(std::int16_t value, bool endLine);
  // Column 1 of the next row; on row 24 or 25 the cursor ends on row 24 and
  // rows 1-24 scroll up. Row 25 never scrolls.
  void lineEnd();
  // Resolves a pending wrap with a line end first; after column 80 the
  // cursor waits in column 81 of the same row.
  void putChar(std::uint8_t code);
  // One cell back, to column 80 of the row above from column 1.
  void stepBack();
  CursorPlace cursorPosition() const;
  void setCursorMark(CursorMark mark);
  void beep();
  // Shows or blanks the function-key line on row 25; the cursor stays.
  void toggleKeyLine();
  // Leaves the screen as it is for the user at the end of the run.
  void finish();

  const Screen& screen() const { return screen_; }
  std::uint8_t attribute() const { return attribute_; }
  bool keyLineShown() const { return keyLineShown_; }

 private:
  // The operations without the closing refresh, so that public operations
  // built from them refresh only once.
  void printNumberText(const std::string& numberText, bool endLine);
  void write(std::string_view text);
  void writeChar(std::uint8_t code);
  void newLine();
  void scroll();
  void blankRow(int row);
  void drawKeyLine();
  void refresh();

  Display& display_;
  Screen screen_{};
  std::uint8_t attribute_ = attributeOf(plainColours);
  bool keyLineShown_ = false;
};

}  // namespace dirlume
