#include "console/posix_terminal.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "console/descriptor_output.h"
#include "console/screen.h"
#include "errors/file_errors.h"
#include "system/exit_actions.h"
#include "system/posix_io.h"

namespace dirlume {
namespace {

// Every typed byte reaches the program as it is: no echo, no line editing,
// no signal keys (Ctrl-C, Ctrl-Z, Ctrl-\), no Ctrl-S/Ctrl-Q flow control, no
// literal-next Ctrl-V, no CR/LF translation, all 8 bits. Output processing
// is left alone. A read waits for at least one byte.
termios rawModes(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                          IXOFF | INPCK);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  modes.c_cflag |= CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

volatile std::sig_atomic_t windowChanged = 0;

// The terminal to give back however the process ends, in plain storage
// that a signal handler may read: no allocation, no locks.
struct RememberedTerminal {
  int fd = -1;
  termios modes{};
  termios rawModes{};
  std::array<char, 64> restoreBytes{};
  std::size_t restoreLength = 0;
};

volatile std::sig_atomic_t terminalRemembered = 0;
RememberedTerminal remembered;

// Same order on every way out: the bytes go out while the terminal is still
// raw, then the modes come back and unread keys are dropped.
void restoreRememberedTerminal() noexcept {
  if (!terminalRemembered) return;
  terminalRemembered = 0;
  writeAll(remembered.fd, std::string_view(remembered.restoreBytes.data(), remembered.restoreLength));
  ::tcsetattr(remembered.fd, TCSAFLUSH, &remembered.modes);
}

void rememberTerminal(int fd, const termios& modes, std::string_view restoreBytes) {
  terminalRemembered = 0;
  remembered.fd = fd;
  remembered.modes = modes;
  remembered.rawModes = rawModes(modes);
  remembered.restoreLength = std::min(restoreBytes.size(), remembered.restoreBytes.size());
  std::copy_n(restoreBytes.begin(), remembered.restoreLength, remembered.restoreBytes.begin());
  terminalRemembered = 1;
  exitActions::add(restoreRememberedTerminal);
}

void forgetTerminal() {
  terminalRemembered = 0;
  exitActions::remove(restoreRememberedTerminal);
}

extern "C" void noteWindowChange(int) { windowChanged = 1; }

volatile std::sig_atomic_t continued = 0;

// Sets modes from a signal handler: a background process that is stopped
// for it (SIGTTOU) and continued again is interrupted, and tries again.
void setModes(const termios& modes) noexcept {
  while (::tcsetattr(remembered.fd, TCSADRAIN, &modes) != 0 && errno == EINTR) {
  }
}

// SIGTSTP from outside (typed Ctrl-Z is a key): the terminal is given back
// as it was found, modes, colours and cursor, and the process stops as the
// signal's default would have it. Everything here is async-signal-safe.
extern "C" void stopOnSignal(int signalNumber) {
  const int savedErrno = errno;
  if (terminalRemembered) {
    writeAll(remembered.fd, std::string_view(remembered.restoreBytes.data(), remembered.restoreLength));
    setModes(remembered.modes);
  }
  struct sigaction byDefault {};
  struct sigaction mine {};
  byDefault.sa_handler = SIG_DFL;
  ::sigaction(signalNumber, &byDefault, &mine);
  sigset_t stopSignal;
  sigemptyset(&stopSignal);
  sigaddset(&stopSignal, signalNumber);
  ::pthread_sigmask(SIG_UNBLOCK, &stopSignal, nullptr);
  ::raise(signalNumber);  // stopped here until SIGCONT
  ::pthread_sigmask(SIG_BLOCK, &stopSignal, nullptr);
  ::sigaction(signalNumber, &mine, nullptr);
  errno = savedErrno;
}

// SIGCONT, after our own stop or any other: raw mode again, and the screen is
// drawn anew the next time a key is awaited, for the shell has had the
// terminal in the meantime.
extern "C" void continueOnSignal(int) {
  const int savedErrno = errno;
  if (terminalRemembered) setModes(remembered.rawModes);
  continued = 1;
  errno = savedErrno;
}

}  // namespace

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

std::optional<std::string> smallTerminalWarning(TerminalSize size) {
  if (size.rows >= screenRows && size.columns >= screenColumns) return std::nullopt;
  return "dirlume: this terminal was " + std::to_string(size.columns) + "x" + std::to_string(size.rows) +
         "; the screen needs " + std::to_string(screenColumns) + "x" + std::to_string(screenRows) +
         ", so part of it was not visible";
}

PosixTerminal::PosixTerminal(int inputFd, int outputFd, std::string_view restoreBytes)
    : inputFd_(inputFd), outputFd_(outputFd) {
  termios originalModes{};
  if (::tcgetattr(inputFd_, &originalModes) != 0) raiseFileError(FileOperation::setUpTerminal, errno);
  // Remembered before the change, so that a signal arriving at any moment
  // from here on finds the modes to put back.
  rememberTerminal(inputFd_, originalModes, restoreBytes);
  termios raw = rawModes(originalModes);
  if (::tcsetattr(inputFd_, TCSANOW, &raw) != 0) {
    int failure = errno;
    forgetTerminal();
    raiseFileError(FileOperation::setUpTerminal, failure);
  }

  // A change of window size is only taken in while a key is awaited, so
  // that it never breaks into a write and never slips in just before a wait.
  sigset_t windowSignal;
  sigemptyset(&windowSignal);
  sigaddset(&windowSignal, SIGWINCH);
  ::sigprocmask(SIG_BLOCK, &windowSignal, &previousMask_);
  waitMask_ = previousMask_;
  sigdelset(&waitMask_, SIGWINCH);
  windowChanged = 0;
  struct sigaction action {};
  action.sa_handler = noteWindowChange;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGWINCH, &action, &previousWindowAction_);

  // Suspending and resuming, unless the program was started with SIGTSTP
  // ignored (by a shell without job control): then it stays ignored. The
  // stop runs to its end before the raw modes come back.
  continued = 0;
  handlesSuspend_ = !exitActions::ignoredAtStart(SIGTSTP);
  if (handlesSuspend_) {
    struct sigaction suspend {};
    sigemptyset(&suspend.sa_mask);
    sigaddset(&suspend.sa_mask, SIGCONT);
    suspend.sa_handler = stopOnSignal;
    ::sigaction(SIGTSTP, &suspend, &previousStopAction_);
    struct sigaction resume {};
    sigemptyset(&resume.sa_mask);
    sigaddset(&resume.sa_mask, SIGTSTP);
    resume.sa_handler = continueOnSignal;
    ::sigaction(SIGCONT, &resume, &previousContinueAction_);
  }
}

PosixTerminal::~PosixTerminal() {
  if (handlesSuspend_) {
    ::sigaction(SIGTSTP, &previousStopAction_, nullptr);
    ::sigaction(SIGCONT, &previousContinueAction_, nullptr);
  }
  ::sigaction(SIGWINCH, &previousWindowAction_, nullptr);
  ::sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
  restoreRememberedTerminal();
  forgetTerminal();
}

void PosixTerminal::write(std::string_view bytes) { writeToDescriptor(outputFd_, bytes); }

int PosixTerminal::readByte(int timeoutMilliseconds) {
  if (bufferStart_ == bufferEnd_ && !fillBuffer(timeoutMilliseconds)) return -1;
  return buffer_[bufferStart_++];
}

bool PosixTerminal::fillBuffer(int timeoutMilliseconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMilliseconds, 0));
  for (;;) {
    if (continued) {
      // A change of size while stopped is taken in with the redraw.
      continued = 0;
      windowChanged = 0;
      if (resume_) resume_();
    }
    if (windowChanged) {
      windowChanged = 0;
      if (windowChange_) windowChange_();
    }
    timespec wait{};
    if (timeoutMilliseconds >= 0) {
      auto left = std::max(deadline - Clock::now(), Clock::duration::zero());
      auto seconds = std::chrono::floor<std::chrono::seconds>(left);
      wait.tv_sec = static_cast<time_t>(seconds.count());
      wait.tv_nsec = static_cast<long>(std::chrono::nanoseconds(left - seconds).count());
    }
    pollfd readable{inputFd_, POLLIN, 0};
    // SIGWINCH can arrive only inside this wait, and ends it.
    int ready = ::ppoll(&readable, 1, timeoutMilliseconds >= 0 ? &wait : nullptr, &waitMask_);
    if (ready < 0) {
      if (errno == EINTR) continue;
      raiseFileError(FileOperation::readKeyboard, errno);
    }
    if (ready == 0) return false;
    ReadResult got = readSome(inputFd_, reinterpret_cast<char*>(buffer_.data()), buffer_.size());
    if (got.count > 0) {
      bufferStart_ = 0;
      bufferEnd_ = got.count;
      return true;
    }
    if (got.error == EAGAIN || got.error == EWOULDBLOCK) continue;
    // Zero bytes from a terminal in raw mode, or an error: it has hung up or
    // been closed, and no key will ever come.
    raiseFileError(FileOperation::readKeyboard, got.error != 0 ? got.error : EIO);
  }
}

void PosixTerminal::discardInput() {
  bufferStart_ = bufferEnd_ = 0;
  if (::tcflush(inputFd_, TCIFLUSH) != 0) raiseFileError(FileOperation::readKeyboard, errno);
}

std::optional<TerminalSize> PosixTerminal::size() const {
  winsize window{};
  if (::ioctl(outputFd_, TIOCGWINSZ, &window) != 0 || window.ws_row == 0 || window.ws_col == 0) {
    return std::nullopt;
  }
  return TerminalSize{window.ws_row, window.ws_col};
}

}  // namespace dirlume
