// The real terminal: a POSIX terminal device put into raw mode for the run
// (and given back its modes on every way out), its bytes in and out, word of
// its window changing size, and its size with the warning for one too small
// for the screen.
#pragma once

#include <array>
#include <csignal>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/terminal.h"

namespace dirlume {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// Whether `fd` is a terminal device.
bool isTerminal(int fd);

// The line for standard error when `size` cannot show the whole 80x25 screen,
// without a line end; nothing when it can.
std::optional<std::string> smallTerminalWarning(TerminalSize size);

class PosixTerminal final : public TerminalOutput, public TerminalInput {
 public:
  // Reads keys from `inputFd` and writes to `outputFd`; neither is closed
  // here. Puts the terminal into raw mode (no echo, no line editing, no
  // signal, flow-control or CR/LF translation of typed bytes, 8-bit
  // characters) and arranges for its modes to come back, with
  // `restoreBytes` written first, when the process ends on a signal.
  // Raises error 68 when `inputFd` is not a terminal. The terminal layer is
  // the only one that knows terminal modes.
  PosixTerminal(int inputFd, int outputFd, std::string_view restoreBytes);
  // Writes `restoreBytes` and restores the original modes, dropping keys
  // typed ahead. One PosixTerminal exists at a time.
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  // Raises error 57 when the terminal refuses the bytes.
  void write(std::string_view bytes) override;
  // Raises error 57 when the terminal has no more input (hung up or closed).
  int readByte(int timeoutMilliseconds) override;
  void discardInput() override;

  // Rows and columns of the terminal window; nothing when it does not say.
  std::optional<TerminalSize> size() const;

  // Called when the terminal window has changed size (SIGWINCH), the next
  // time a key is awaited and none has come yet: the terminal may have lost
  // or moved what it showed.
  void onWindowChange(std::function<void()> handler) { windowChange_ = std::move(handler); }

  // Called the next time a key is awaited after the process was stopped
  // (SIGTSTP from outside, the terminal given back meanwhile) and continued
  // (SIGCONT, raw mode taken again): the terminal shows whatever the shell
  // left on it, with its own settings.
  void onResume(std::function<void()> handler) { resume_ = std::move(handler); }

 private:
  // Fills the buffer from the device when input is waiting within the time.
  bool fillBuffer(int timeoutMilliseconds);

  int inputFd_;
  int outputFd_;
  // Bytes read from the device and not handed out yet.
  std::array<unsigned char, 64> buffer_{};
  std::size_t bufferStart_ = 0;
  std::size_t bufferEnd_ = 0;
  std::function<void()> windowChange_;
  std::function<void()> resume_;
  // SIGWINCH is held except while a key is awaited; both put back at the end.
  struct sigaction previousWindowAction_ {};
  // SIGTSTP and SIGCONT, handled unless SIGTSTP was ignored at the start.
  bool handlesSuspend_ = false;
  struct sigaction previousStopAction_ {};
  struct sigaction previousContinueAction_ {};
  sigset_t previousMask_{};
  sigset_t waitMask_{};
};

}  // namespace dirlume
