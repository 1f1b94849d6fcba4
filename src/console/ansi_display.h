// The screen model on an ANSI (VT100/xterm) terminal: the model sits at the
// top-left of the terminal, and each refresh sends only what changed since
// the last one, in a single write.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/display.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "text/ansi_sequences.h"

namespace dirlume {

// The escape sequences the display sends, all of them in one place. CSI is
// ESC [, the start of every one but the bell.
//
//   SGR       CSI parameters m: the colours, each parameter as
//             text/ansi_sequences.h gives it. The display sends 0 (the
//             terminal's defaults), 30-37 and 90-97 for the foreground, 40-47
//             for the background, 5 and 25 for blinking.
//   CUP       CSI row ; column H: cursor position, both counted from 1.
//   ED        CSI 2J: erases the whole screen; terminals with background
//             colour erase (xterm, VTE, tmux, the Linux console) blank it in
//             the current background. The cursor does not move.
//   DECAWM    CSI ?7l and CSI ?7h: autowrap off and on. While it is off a
//             character written in the last column leaves the cursor there,
//             so column 80 of row 25 can be written without a scroll.
//   DECTCEM   CSI ?25l and CSI ?25h: the cursor hidden and shown.
//   DECSCUSR  CSI n SP q: the cursor shape, 0 the terminal's own, 2 a steady
//             block, 4 a steady underline. xterm, VTE and tmux know it; the
//             Linux console ignores it and keeps its own shape.
//   BEL       the bell: a beep, or a flash where the terminal is set so.
namespace ansi {

inline constexpr char cursorPositionEnd = 'H';

inline constexpr std::string_view eraseScreen = "\x1b[2J";
inline constexpr std::string_view autowrapOff = "\x1b[?7l";
inline constexpr std::string_view autowrapOn = "\x1b[?7h";
inline constexpr std::string_view hideCursor = "\x1b[?25l";
inline constexpr std::string_view showCursor = "\x1b[?25h";
inline constexpr std::string_view terminalCursorShape = "\x1b[0 q";
inline constexpr std::string_view blockCursorShape = "\x1b[2 q";
inline constexpr std::string_view underlineCursorShape = "\x1b[4 q";
inline constexpr std::string_view bell = "\a";

// Escape sequences sent one after another, as one constant.
template <const std::string_view&... sequences>
struct Chain {
  static constexpr std::array<char, (sequences.size() + ...)> bytes = [] {
    std::array<char, (sequences.size() + ...)> joined{};
    auto next = joined.begin();
    ((next = std::copy(sequences.begin(), sequences.end(), next)), ...);
    return joined;
  }();
  static constexpr std::string_view text{bytes.data(), bytes.size()};
};

// The terminal's own cursor shape, shown: how both the finish and the restore
// bytes end the model's cursor marks.
inline constexpr std::string_view terminalCursorBack = Chain<terminalCursorShape, showCursor>::text;

}  // namespace ansi

// What gives the terminal back its own state whatever the model left on it:
// default colours, autowrap on, the terminal's cursor shape, the cursor shown.
// The terminal layer writes these when it is given back, and on a fatal
// signal, when no finish may have run.
inline constexpr std::string_view ansiRestoreBytes =
    ansi::Chain<ansi::resetAttributes, ansi::autowrapOn, ansi::terminalCursorBack>::text;

class AnsiDisplay final : public Display {
 public:
  explicit AnsiDisplay(TerminalOutput& output) : output_(output) {}

  // The first refresh turns autowrap off, clears the terminal and draws every
  // cell; later ones send the changed cells and the cursor, or nothing.
  void refresh(const Screen& screen) override;
  void beep() override;
  // Clears the terminal and draws every cell, the colours and the cursor
  // again, whatever it is thought to show: for a terminal that may have lost
  // or moved its contents, as when its window changed size.
  void repaint(const Screen& screen);
  // The same for a terminal that was given back meanwhile, as while the
  // process was stopped: its autowrap and cursor are set up again as well.
  void repaintTakenBack(const Screen& screen);
  // Sends what changed, then leaves the cells as they are, with default
  // colours, the cursor shown in its own shape at the model's cursor and
  // autowrap on again.
  void finish(const Screen& screen) override;

 private:
  // The changed cells, the SGR and cursor moves they need, into `out`.
  void appendCells(std::string& out, const Screen& screen);
  void appendMoveTo(std::string& out, CursorPlace place);
  void appendAttribute(std::string& out, std::uint8_t attribute);
  void appendCursorMark(std::string& out, const Screen& screen);

  TerminalOutput& output_;
  // What the terminal shows; empty until the first refresh has drawn it.
  std::optional<Screen> shown_;
  // Whether autowrap is off, as it must be while the model is shown.
  bool autowrapOff_ = false;
  // The terminal's cursor place and SGR attribute; empty while unknown.
  std::optional<CursorPlace> terminalCursor_;
  std::optional<std::uint8_t> terminalAttribute_;
  // The visible cursor mark; empty while it is the terminal's own cursor.
  std::optional<CursorMark> terminalMark_;
};

}  // namespace dirlume
