#include "system/exit_actions.h"

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace dirlume::exitActions {
namespace {

// Lock-free pointers, so that a handler may read a slot while it changes.
std::array<std::atomic<Action>, maxActions> actions{};
static_assert(std::atomic<Action>::is_always_lock_free);

// The signals that end the run through endOnSignal: every signal whose
// default is to end the process, and the real-time signals (see
// endingSignals). Left out are the ones a fault of the program itself
// raises (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS), which
// keep their core dump, and SIGPIPE and SIGXFSZ, which are ignored: a closed
// pipe and a full file-size limit are then write errors of their own.
constexpr int endingSignalNumbers[] = {
    SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

constexpr int ignoredSignalNumbers[] = {SIGPIPE, SIGXFSZ};

// Where no signalfd can be had, how long a wait looks for a signal before
// its caller looks at what it waits for besides.
constexpr std::chrono::milliseconds fallbackLook{5};

extern "C" void endOnSignal(int signalNumber) {
  runAll();
  ::_exit(128 + signalNumber);
}

}  // namespace

sigset_t endingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signalNumber : endingSignalNumbers) sigaddset(&signals, signalNumber);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) sigaddset(&signals, signalNumber);
  return signals;
}

namespace {

// The ending signals that are not ignored now. A signal that is both
// ignored and held is kept waiting by Linux instead of dropped, so an
// ignored one (by nohup, say) is neither held nor waited for: it stays
// ignored.
sigset_t waitedSignals() {
  sigset_t signals = endingSignals();
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (sigismember(&signals, signalNumber) == 1 && ignoredAtStart(signalNumber)) sigdelset(&signals, signalNumber);
  }
  return signals;
}

}  // namespace

SignalsWaited::SignalsWaited() : waited_(waitedSignals()) { ::pthread_sigmask(SIG_BLOCK, &waited_, &previous_); }

SignalsWaited::~SignalsWaited() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

std::optional<int> SignalsWaited::wait(std::chrono::milliseconds limit) {
  sigset_t waited = waited_;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
  timespec timeout{static_cast<time_t>(seconds.count()),
                   static_cast<long>(std::chrono::nanoseconds(limit - seconds).count())};
  const int signalNumber = ::sigtimedwait(&waited, nullptr, &timeout);
  if (signalNumber < 0) return std::nullopt;
  return signalNumber;
}

std::optional<int> SignalsWaited::wait(std::optional<std::chrono::milliseconds> limit, int woken) {
  // The waited signals are held in every thread, so that they stay pending
  // for the signalfd to give.
  const int signals = ::signalfd(-1, &waited_, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signals < 0) return wait(limit.value_or(fallbackLook));
  std::array<pollfd, 2> watched{{{signals, POLLIN, 0}, {woken, POLLIN, 0}}};
  const int timeout = limit ? static_cast<int>(limit->count()) : -1;
  std::optional<int> received;
  int ready = 0;
  do {
    ready = ::poll(watched.data(), watched.size(), timeout);
  } while (ready < 0 && errno == EINTR);
  if (ready > 0 && (watched[0].revents & POLLIN) != 0) {
    signalfd_siginfo info {};
    if (::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      received = static_cast<int>(info.ssi_signo);
    }
  }
  ::close(signals);
  return received;
}

bool ignoredAtStart(int signalNumber) {
  struct sigaction current {};
  return ::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void add(Action action) {
  for (auto& slot : actions) {
    if (slot.load() == action) return;
  }
  for (auto& slot : actions) {
    Action empty = nullptr;
    if (slot.compare_exchange_strong(empty, action)) return;
  }
}

void remove(Action action) {
  for (auto& slot : actions) {
    Action registered = action;
    slot.compare_exchange_strong(registered, nullptr);
  }
}

void runAll() noexcept {
  for (auto slot = actions.rbegin(); slot != actions.rend(); ++slot) {
    if (Action action = slot->load()) action();
  }
}

void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = endOnSignal;
  action.sa_mask = endingSignals();
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (sigismember(&action.sa_mask, signalNumber) != 1 || ignoredAtStart(signalNumber)) continue;
    ::sigaction(signalNumber, &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (int signalNumber : ignoredSignalNumbers) ::sigaction(signalNumber, &ignore, nullptr);
}

SignalsHeld::SignalsHeld() {
  sigset_t held = endingSignals();
  ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() {
  if (!kept_) ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace dirlume::exitActions
