// What must happen however the process ends, a fatal signal included: a
// small registry of async-signal-safe actions (the terminal layer puts back
// its modes, the file layer removes its unfinished file), the handlers of
// the signals that end a run, and a hold that keeps those signals waiting.
#pragma once

#include <signal.h>

#include <chrono>
#include <optional>

namespace dirlume::exitActions {

// An action run from a signal handler: only async-signal-safe calls, no
// allocation, no locks. It must do nothing when there is nothing to undo.
using Action = void (*)() noexcept;

// The most actions registered at once; the program needs two.
inline constexpr int maxActions = 8;

// Registers `action` (once, however often it is added); a full registry
// ignores it. Safe against a signal arriving meanwhile.
void add(Action action);
void remove(Action action);
// Runs every registered action.
void runAll() noexcept;

// Every signal whose default is to end the process (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT, SIGUSR1, SIGALRM, the real-time signals ...) runs the actions and
// ends with exit status 128 + the signal number; the signals of a fault of
// the program itself keep their default. SIGPIPE and SIGXFSZ are ignored, so
// that a closed pipe and a full file-size limit fail the write instead. A
// signal that is ignored when this is called (by nohup, or in a background
// job of a shell without job control) stays ignored.
void installSignalHandlers();

// The set of those signals.
sigset_t endingSignals();

// For a program that ends on those signals by itself, in order: while it
// lives they are held in the thread that made it and in the threads that
// thread starts, and wait() takes one that has come. Those ignored when it
// is made are left out: they stay ignored.
class SignalsWaited {
 public:
  SignalsWaited();
  ~SignalsWaited();
  SignalsWaited(const SignalsWaited&) = delete;
  SignalsWaited& operator=(const SignalsWaited&) = delete;
  // The signal that came within `limit`, or nothing.
  std::optional<int> wait(std::chrono::milliseconds limit);
  // The signal that came within `limit` (none: however long it takes), or
  // nothing once the descriptor `woken` is readable (an eventfd another
  // thread raises) with no signal come.
  std::optional<int> wait(std::optional<std::chrono::milliseconds> limit, int woken);

 private:
  sigset_t waited_{};
  sigset_t previous_{};
};

// Whether `signalNumber` is ignored now; before any handler is installed,
// whether the program was started with it ignored.
bool ignoredAtStart(int signalNumber);

// Keeps those signals waiting in the calling thread while it lives, so that
// a file created and remembered under it is never left behind by a signal
// arriving in between.
// A signal that came meanwhile ends the process when the hold is let go.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

  // Keeps the signals held after the hold goes, until the process ends: once
  // the run's outcome is settled, no signal may report another one. A
  // signal that came meanwhile is then dropped with the process.
  void keepUntilExit() noexcept { kept_ = true; }

 private:
  sigset_t previous_{};
  bool kept_ = false;
};

}  // namespace dirlume::exitActions
