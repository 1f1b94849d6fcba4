// The screen model on an ANSI (VT100/xterm) terminal: the model sits at the
// top-left of the terminal, and each refresh sends only what changed since
// the last one, in a single write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/display.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace dirlume {

// What gives the terminal back its own state whatever the model left on it:
// default colours, autowrap on, the terminal's cursor shape, the cursor shown.
// The terminal layer writes these when it is given back, and on a fatal
// signal, when no finish may have run.
inline constexpr std::string_view ansiRestoreBytes = "\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h";

// The SGR parameter of a text-mode colour (0 black, 1 blue, ... 15 white):
// 30-37 and 90-97 as a foreground, 40-47 as a background (0 to 7 only).
int foregroundSgr(int colour);
int backgroundSgr(int colour);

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
