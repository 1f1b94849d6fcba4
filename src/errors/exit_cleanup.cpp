/*
 * Keeps the terminal's modes and the path of one temporary file in static storage, each record
 * behind its own flag, so that ordinary code and the signal handler undo them through the same two
 * functions. Remembering fills a record and then raises its flag. Undoing lowers the flag first,
 * so a repeated call does nothing until something is remembered again.
 */
#include "errors/exit_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>

namespace dirlume::exitCleanup {
namespace {

// Plain storage that a signal handler may read: no allocation, no locks.
struct TerminalRecord {
  int fd = -1;
  termios modes{};
  std::array<char, 64> restoreBytes{};
  std::size_t restoreLength = 0;
};

volatile std::sig_atomic_t terminalRemembered = 0;
TerminalRecord terminal;

volatile std::sig_atomic_t temporaryRemembered = 0;
std::array<char, 4097> temporaryPath{};

// A write may take only part of the bytes, so the loop goes on from where the last one stopped. It
// gives up on an error or a zero count, as a handler has nobody to tell.
void writeAll(int fd, const char* data, std::size_t length) noexcept {
  while (length > 0) {
    ssize_t written = ::write(fd, data, length);
    if (written <= 0) return;
    data += written;
    length -= static_cast<std::size_t>(written);
  }
}

// The signals that end the run through endOnSignal.
constexpr std::array<int, 4> endingSignalNumbers{SIGTERM, SIGHUP, SIGINT, SIGQUIT};

sigset_t endingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signalNumber : endingSignalNumbers) sigaddset(&signals, signalNumber);
  return signals;
}

// Ends with _exit, which runs no destructors or atexit functions, since those may not be called
// from a handler. SIGTERM, number 15, gives exit status 143.
extern "C" void endOnSignal(int signalNumber) {
  restoreTerminal();
  removeTemporaryFile();
  ::_exit(128 + signalNumber);
}

}  // namespace

void rememberTerminal(int fd, const termios& originalModes, std::string_view restoreBytes) {
  // The flag is down while the record changes, so that a handler coming in between passes over
  // half-written data. Restore bytes beyond the array's 64 are dropped.
  terminalRemembered = 0;
  terminal.fd = fd;
  terminal.modes = originalModes;
  terminal.restoreLength = std::min(restoreBytes.size(), terminal.restoreBytes.size());
  std::copy_n(restoreBytes.begin(), terminal.restoreLength, terminal.restoreBytes.begin());
  terminalRemembered = 1;
}

void forgetTerminal() { terminalRemembered = 0; }

void restoreTerminal() noexcept {
  if (!terminalRemembered) return;
  terminalRemembered = 0;
  writeAll(terminal.fd, terminal.restoreBytes.data(), terminal.restoreLength);
  ::tcsetattr(terminal.fd, TCSAFLUSH, &terminal.modes);
}

void rememberTemporaryFile(std::string_view path) {
  temporaryRemembered = 0;
  // One byte is kept for the closing NUL that unlink needs, which leaves room for 4096 bytes of
  // path.
  std::size_t length = std::min(path.size(), temporaryPath.size() - 1);
  std::copy_n(path.begin(), length, temporaryPath.begin());
  temporaryPath[length] = '\0';
  temporaryRemembered = 1;
}

void forgetTemporaryFile() { temporaryRemembered = 0; }

void removeTemporaryFile() noexcept {
  if (!temporaryRemembered) return;
  temporaryRemembered = 0;
  ::unlink(temporaryPath.data());
}

void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = endOnSignal;
  // Blocks all four signals while the handler runs, so that a second one cannot interrupt the
  // cleanup.
  action.sa_mask = endingSignals();
  for (int signalNumber : endingSignalNumbers) ::sigaction(signalNumber, &action, nullptr);
}

SignalsHeld::SignalsHeld() {
  sigset_t held = endingSignals();
  ::sigprocmask(SIG_BLOCK, &held, &previous_);
}

// Puts back the saved mask instead of unblocking the four signals, so an inner hold that ends
// leaves an outer one in force.
SignalsHeld::~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace dirlume::exitCleanup
