#include "app/program.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/run_conversion.h"
#include "console/ansi_display.h"
#include "console/console.h"
#include "console/descriptor_output.h"
#include "console/posix_terminal.h"
#include "console/stream_keys.h"
#include "console/terminal_keys.h"
#include "console/text_display.h"
#include "files/posix_file_system.h"
#include "errors/failure_line.h"
#include "errors/run_error.h"
#include "system/clock.h"

namespace dirlume {
namespace {

// The display of the run, whose final screen may fail to go out (standard
// output closed, full, or a pipe whose reader has gone) without changing
// the run's outcome: the failure is kept to be told on standard error.
class FinalScreenKept final : public Display {
 public:
  explicit FinalScreenKept(Display& display) : display_(display) {}
  void refresh(const Screen& screen) override { display_.refresh(screen); }
  void beep() override { display_.beep(); }
  void finish(const Screen& screen) override {
    try {
      display_.finish(screen);
    } catch (const RunError& error) {
      failure_ = error.number();
    }
  }
  std::optional<int> failure() const { return failure_; }

 private:
  Display& display_;
  std::optional<int> failure_;
};

// A terminal whose type is "dumb", or not given at all, cannot be sent the
// escape sequences of the form: it gets the plain text screen.
bool typeTakesEscapes(const char* type) {
  return type != nullptr && *type != '\0' && std::string_view(type) != "dumb";
}

}  // namespace

int runProgram() {
  const bool keyboardIsTerminal = isTerminal(STDIN_FILENO);
  const bool screenIsTerminal = isTerminal(STDOUT_FILENO);
  const bool screenTakesEscapes = screenIsTerminal && typeTakesEscapes(std::getenv("TERM"));

  // Raw mode on whichever side is a terminal: typed keys must neither be
  // echoed over the form nor interrupt the run on their own.
  std::optional<PosixTerminal> terminal;
  if (keyboardIsTerminal || screenIsTerminal) {
    terminal.emplace(keyboardIsTerminal ? STDIN_FILENO : STDOUT_FILENO,
                     screenIsTerminal ? STDOUT_FILENO : STDIN_FILENO,
                     screenTakesEscapes ? ansiRestoreBytes : std::string_view());
  }

  // A terminal window too small for the screen, at the start or after a
  // change of size, is told of when the run is over.
  std::optional<std::string> sizeWarning;
  auto checkSize = [&] {
    if (auto size = terminal->size()) {
      if (auto warning = smallTerminalWarning(*size)) sizeWarning = warning;
    }
  };
  if (screenTakesEscapes) checkSize();

  DescriptorOutput standardOutput(STDOUT_FILENO);
  std::unique_ptr<Display> display;
  AnsiDisplay* terminalDisplay = nullptr;
  if (screenTakesEscapes) {
    auto ansi = std::make_unique<AnsiDisplay>(*terminal);
    terminalDisplay = ansi.get();
    display = std::move(ansi);
  } else {
    display = std::make_unique<TextDisplay>(standardOutput);
  }

  DescriptorBytes standardInput(STDIN_FILENO);
  std::unique_ptr<KeySource> keys;
  if (keyboardIsTerminal) {
    keys = std::make_unique<TerminalKeys>(*terminal);
  } else {
    keys = std::make_unique<StreamKeys>(standardInput);
  }

  FinalScreenKept finalScreen(*display);
  Console console(finalScreen);
  if (terminalDisplay != nullptr) {
    // A resized window may have cut off, moved or scrolled the screen.
    terminal->onWindowChange([&] {
      checkSize();
      terminalDisplay->repaint(console.screen());
    });
    // Back from a stop: the shell has had the terminal meanwhile.
    terminal->onResume([&] {
      checkSize();
      terminalDisplay->repaintTakenBack(console.screen());
    });
  }
  // One page per run: once it is in place, the run has succeeded. The names
  // are answers, code page 437 text like the rest of them.
  PosixFileSystem files({.commitSettlesTheRun = true, .namesInCodePage437 = true});
  const int status = runConversion({console, *keys, files, localToday});

  terminal.reset();
  if (sizeWarning) std::cerr << *sizeWarning << '\n';
  if (auto failure = finalScreen.failure()) {
    std::cerr << failureLine(*failure, {}, "the screen could not be written") << '\n';
  }
  return status;
}

}  // namespace dirlume
