// Draws a window like the entry form's on the real terminal, with a few texts
// and code page 437 pictures, waits for one key with the underline cursor
// shown and gives the terminal back. Used to see the terminal layer at work.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>

#include "console/ansi_display.h"
#include "console/console.h"
#include "console/posix_terminal.h"
#include "console/window.h"
#include "errors/run_error.h"
#include "system/exit_actions.h"

namespace {

void drawDemo(dirlume::Console& console) {
  console.clear();
  dirlume::WindowLayout window;
  window.top = 1;
  window.width = 79;
  window.bottom = 12;
  window.left = 1;
  window.foreground = 14;
  window.background = 9;
  window.frameStyle = dirlume::FrameStyle::singleLine;
  window.fill = dirlume::Fill::filled;
  dirlume::drawWindow(console, window);

  console.setColor(14, 1);
  console.locate(3, 5);
  console.print("DIRLUME screen demonstration");
  console.locate(5, 5);
  console.print("Pictures:");
  console.locate(5, 15);
  for (std::uint8_t code : {std::uint8_t{1}, std::uint8_t{3}, std::uint8_t{127}, std::uint8_t{176},
                            std::uint8_t{177}, std::uint8_t{178}, std::uint8_t{219}}) {
    console.putChar(code);
  }
  console.setColor(31, 4);
  console.locate(7, 5);
  console.print("Blinking white on red");
  console.setColor(14, 1);
  console.locate(10, 5);
  console.print("Press a key: ");
  console.setCursorMark(dirlume::CursorMark::underline);
}

}  // namespace

int main() {
  std::optional<dirlume::TerminalSize> size;
  try {
    dirlume::exitActions::installSignalHandlers();
    dirlume::PosixTerminal terminal(STDIN_FILENO, STDOUT_FILENO, dirlume::ansiRestoreBytes);
    size = terminal.size();
    dirlume::AnsiDisplay display(terminal);
    dirlume::Console console(display);
    drawDemo(console);
    terminal.readByte(-1);
    terminal.discardInput();
    console.setCursorMark(dirlume::CursorMark::hidden);
    console.setColor(7, 0);
    console.locate(15, 1);
    console.finish();
  } catch (const dirlume::RunError& error) {
    std::fprintf(stderr, "screen_demo: run-time error %d\n", error.number());
    return 1;
  }
  // Only now that the terminal has its own modes back.
  if (size) {
    if (auto warning = dirlume::smallTerminalWarning(*size)) std::fprintf(stderr, "%s\n", warning->c_str());
  }
  return 0;
}
