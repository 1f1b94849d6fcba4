// Cleanup that must happen however the process ends, a fatal signal included:
// the terminal gets its original modes back and an unfinished page file is
// removed. Everything the signal handler does here is async-signal-safe.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace dirlume::exitCleanup {

// The terminal whose modes are restored (with the given bytes written to it
// first, for example to show the cursor again) when the process ends.
void rememberTerminal(int fd, const termios& originalModes, std::string_view restoreBytes);
void forgetTerminal();
// Restores a remembered terminal now; safe to call from a signal handler.
void restoreTerminal() noexcept;

// A temporary file that must not survive the process.
void rememberTemporaryFile(std::string_view path);
void forgetTemporaryFile();
void removeTemporaryFile() noexcept;

// SIGTERM, SIGHUP, SIGINT and SIGQUIT: restore the terminal, remove the
// temporary file and end with exit status 128 + the signal number.
void installSignalHandlers();

// Keeps those signals waiting while it lives, so that a file created and
// remembered under it is never left behind by a signal arriving in between.
// A signal that came meanwhile ends the process when the hold is let go.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace dirlume::exitCleanup
