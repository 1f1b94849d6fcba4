#include "console/ansi_display.h"

#include <algorithm>
#include <array>
#include <string>

#include "text/cp437.h"

namespace dirlume {
namespace {

// Text-mode colour order (blue first) to ANSI colour order (red first).
constexpr std::array<int, 8> ansiColourIndex = {0, 4, 2, 6, 1, 5, 3, 7};

int foregroundOf(std::uint8_t attribute) { return attribute & 0x0F; }
int backgroundOf(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }
bool blinks(std::uint8_t attribute) { return (attribute & 0x80) != 0; }

void appendParameter(std::string& parameters, int value) {
  if (!parameters.empty()) parameters += ';';
  parameters += std::to_string(value);
}

// Where the terminal shows the cursor of the model: a pending wrap stays in
// column 80.
CursorPlace visiblePlace(CursorPlace cursor) {
  return CursorPlace{cursor.row, std::min(cursor.column, screenColumns)};
}

}  // namespace

int foregroundSgr(int colour) {
  int index = ansiColourIndex[static_cast<std::size_t>(colour & 0x07)];
  return colour >= 8 ? 90 + index : 30 + index;
}

int backgroundSgr(int colour) { return 40 + ansiColourIndex[static_cast<std::size_t>(colour & 0x07)]; }

void AnsiDisplay::refresh(const Screen& screen) {
  std::string out;
  if (!autowrapOff_) {
    out += "\x1b[?7l";
    autowrapOff_ = true;
  }
  if (screen.mark == CursorMark::hidden && terminalMark_ != CursorMark::hidden) {
    out += "\x1b[?25l";
    terminalMark_ = CursorMark::hidden;
  }
  appendCells(out, screen);
  appendCursorMark(out, screen);
  if (!out.empty()) output_.write(out);
}

void AnsiDisplay::beep() { output_.write("\a"); }

void AnsiDisplay::repaint(const Screen& screen) {
  shown_.reset();
  terminalCursor_.reset();
  terminalAttribute_.reset();
  terminalMark_.reset();
  refresh(screen);
}

void AnsiDisplay::finish(const Screen& screen) {
  std::string out;
  if (!autowrapOff_) out += "\x1b[?7l";
  appendCells(out, screen);
  out += "\x1b[0m";
  terminalAttribute_.reset();
  CursorPlace place = visiblePlace(screen.cursor);
  if (terminalCursor_ != place) appendMoveTo(out, place);
  out += "\x1b[0 q\x1b[?25h\x1b[?7h";
  terminalMark_.reset();
  autowrapOff_ = false;
  output_.write(out);
}

void AnsiDisplay::appendCells(std::string& out, const Screen& screen) {
  bool firstDraw = !shown_;
  if (firstDraw) {
    // The model's first operation is a clear, so its first cell carries the
    // colour the rest of the terminal is cleared in; a repaint does the same.
    appendAttribute(out, screen.at(1, 1).attribute);
    out += "\x1b[2J";
  }
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      if (!firstDraw && cell == shown_->at(row, column)) continue;
      CursorPlace place{row, column};
      if (terminalCursor_ != place) appendMoveTo(out, place);
      appendAttribute(out, cell.attribute);
      out += cp437Utf8(cell.code);
      // With autowrap off the terminal's cursor sticks in its last column.
      if (column < screenColumns) {
        terminalCursor_ = CursorPlace{row, column + 1};
      } else {
        terminalCursor_.reset();
      }
    }
  }
  shown_ = screen;
}

void AnsiDisplay::appendMoveTo(std::string& out, CursorPlace place) {
  out += "\x1b[";
  out += std::to_string(place.row);
  out += ';';
  out += std::to_string(place.column);
  out += 'H';
  terminalCursor_ = place;
}

void AnsiDisplay::appendAttribute(std::string& out, std::uint8_t attribute) {
  if (terminalAttribute_ == attribute) return;
  std::string parameters;
  if (!terminalAttribute_) {
    appendParameter(parameters, 0);
    appendParameter(parameters, foregroundSgr(foregroundOf(attribute)));
    appendParameter(parameters, backgroundSgr(backgroundOf(attribute)));
    if (blinks(attribute)) appendParameter(parameters, 5);
  } else {
    std::uint8_t before = *terminalAttribute_;
    if (foregroundOf(before) != foregroundOf(attribute)) {
      appendParameter(parameters, foregroundSgr(foregroundOf(attribute)));
    }
    if (backgroundOf(before) != backgroundOf(attribute)) {
      appendParameter(parameters, backgroundSgr(backgroundOf(attribute)));
    }
    if (blinks(before) != blinks(attribute)) appendParameter(parameters, blinks(attribute) ? 5 : 25);
  }
  out += "\x1b[";
  out += parameters;
  out += 'm';
  terminalAttribute_ = attribute;
}

void AnsiDisplay::appendCursorMark(std::string& out, const Screen& screen) {
  if (screen.mark == CursorMark::hidden) return;
  CursorPlace place = visiblePlace(screen.cursor);
  if (terminalCursor_ != place) appendMoveTo(out, place);
  if (terminalMark_ == screen.mark) return;
  // DECSCUSR: 4 a steady underline, 2 a steady block, the taller mark.
  out += screen.mark == CursorMark::underline ? "\x1b[4 q" : "\x1b[2 q";
  out += "\x1b[?25h";
  terminalMark_ = screen.mark;
}

}  // namespace dirlume
