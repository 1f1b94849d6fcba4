// The console: the 80x25 colour text screen the whole user interface is
// drawn on, with its wrap, line-end and scroll rules.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/display.h"
#include "console/screen.h"

namespace dirlume {

class Console {
 public:
  explicit Console(Display& display);

  // Blanks the screen in the current attribute (row 25 shows the key line
  // while it is on); the cursor goes to row 1, column 1.
  void clear();
  // Raises error 5, with no effect, outside rows 1-24 (25 while the key line
  // is off) and columns 1-80.
  void locate(int row, int column);
  // Raises error 5, with no effect, outside foreground 0-31, background 0-15.
  void setColor(int foreground, int background);
  void print(std::string_view text);
  void printLine(std::string_view text);
  // The number text and one blank, through the fit rule, then a line end
  // when `endLine` is set.
  void printNumber(float value, bool endLine);
  void printNumber(std::int16_t value, bool endLine);
  void lineEnd();
  void putChar(std::uint8_t code);
  void stepBack();
  CursorPlace cursorPosition() const;
  void setCursorMark(CursorMark mark);
  void beep();
  void toggleKeyLine();
  void finish();

  const Screen& screen() const { return screen_; }
  std::uint8_t attribute() const { return attribute_; }
  bool keyLineShown() const { return keyLineShown_; }

 private:
  Display& display_;
  Screen screen_{};
  std::uint8_t attribute_ = 7;
  bool keyLineShown_ = false;
};

}  // namespace dirlume
