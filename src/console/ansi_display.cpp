/*
 * Compares the screen it is handed with the copy kept from the last draw and turns the differing
 * cells into characters and escape sequences. The append methods add to one string, which refresh
 * or finish then writes, and record the cursor, attribute or mark the terminal has after those
 * bytes. An empty record means unknown, so the next use sends the full sequence; repaint relies on
 * this by emptying the records and calling refresh.
 */
#include "console/ansi_display.h"

#include <algorithm>
#include <string>

#include "text/cp437.h"

namespace dirlume {
namespace {

void appendParameter(std::string& parameters, int value) {
  // No separator before the first parameter: an empty parameter would be read as 0 and reset the
  // colours.
  if (!parameters.empty()) parameters += ansi::parameterSeparator;
  parameters += std::to_string(value);
}

// Where the terminal shows the cursor of the model: a pending wrap stays in
// column 80.
CursorPlace visiblePlace(CursorPlace cursor) {
  return CursorPlace{cursor.row, std::min(cursor.column, screenColumns)};
}

}  // namespace

void AnsiDisplay::refresh(const Screen& screen) {
  std::string out;
  if (!autowrapOff_) {
    out += ansi::autowrapOff;
    autowrapOff_ = true;
  }
  // Hiding goes out before the cells, so the cursor is not seen moving over them; showing it waits
  // until they are drawn. An empty record also differs from hidden.
  if (screen.mark == CursorMark::hidden && terminalMark_ != CursorMark::hidden) {
    out += ansi::hideCursor;
    terminalMark_ = CursorMark::hidden;
  }
  appendCells(out, screen);
  appendCursorMark(out, screen);
  if (!out.empty()) output_.write(out);
}

void AnsiDisplay::beep() { output_.write(ansi::bell); }

void AnsiDisplay::repaint(const Screen& screen) {
  shown_.reset();
  terminalCursor_.reset();
  terminalAttribute_.reset();
  terminalMark_.reset();
  refresh(screen);
}

void AnsiDisplay::repaintTakenBack(const Screen& screen) {
  // repaint leaves this flag alone, so it is cleared first to make refresh send the sequence
  // again.
  autowrapOff_ = false;
  repaint(screen);
}

void AnsiDisplay::finish(const Screen& screen) {
  std::string out;
  // Needed when no refresh came before: appendCells then draws the whole screen, down to its last
  // column.
  if (!autowrapOff_) out += ansi::autowrapOff;
  appendCells(out, screen);
  out += ansi::resetAttributes;
  // The defaults need not match any model attribute, so the record becomes unknown.
  terminalAttribute_.reset();
  CursorPlace place = visiblePlace(screen.cursor);
  if (terminalCursor_ != place) appendMoveTo(out, place);
  out += ansi::terminalCursorBack;
  out += ansi::autowrapOn;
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
    out += ansi::eraseScreen;
  }
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      if (!firstDraw && cell == shown_->at(row, column)) continue;
      CursorPlace place{row, column};
      // Neighbouring changed cells share one move: after row 5, column 10 the cursor is at column
      // 11, so a change there needs none, while one at column 12 does.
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
  out += ansi::controlSequenceIntroducer;
  out += std::to_string(place.row);
  out += ansi::parameterSeparator;
  out += std::to_string(place.column);
  out += ansi::cursorPositionEnd;
  terminalCursor_ = place;
}

void AnsiDisplay::appendAttribute(std::string& out, std::uint8_t attribute) {
  if (terminalAttribute_ == attribute) return;
  std::string parameters;
  // From an unknown state all parts are sent, with the reset first because it would undo colours
  // set before it. From a known state only the parts that differ are sent.
  if (!terminalAttribute_) {
    appendParameter(parameters, ansi::sgrReset);
    appendParameter(parameters, foregroundSgr(foregroundOf(attribute)));
    appendParameter(parameters, backgroundSgr(backgroundOf(attribute)));
    if (blinks(attribute)) appendParameter(parameters, ansi::sgrBlink);
  } else {
    std::uint8_t before = *terminalAttribute_;
    if (foregroundOf(before) != foregroundOf(attribute)) {
      appendParameter(parameters, foregroundSgr(foregroundOf(attribute)));
    }
    if (backgroundOf(before) != backgroundOf(attribute)) {
      appendParameter(parameters, backgroundSgr(backgroundOf(attribute)));
    }
    if (blinks(before) != blinks(attribute)) appendParameter(parameters, blinks(attribute) ? ansi::sgrBlink : ansi::sgrNoBlink);
  }
  out += ansi::controlSequenceIntroducer;
  out += parameters;
  out += ansi::selectGraphicRenditionEnd;
  terminalAttribute_ = attribute;
}

void AnsiDisplay::appendCursorMark(std::string& out, const Screen& screen) {
  if (screen.mark == CursorMark::hidden) return;
  CursorPlace place = visiblePlace(screen.cursor);
  // Checked even when the mark is unchanged, since drawing cells moves the terminal's cursor.
  if (terminalCursor_ != place) appendMoveTo(out, place);
  if (terminalMark_ == screen.mark) return;
  // The half block mark shows as the taller of the two shapes.
  out += screen.mark == CursorMark::underline ? ansi::underlineCursorShape : ansi::blockCursorShape;
  out += ansi::showCursor;
  terminalMark_ = screen.mark;
}

}  // namespace dirlume
