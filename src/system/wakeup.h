// Wakeup: a flag one thread raises to wake another that waits on it
// together with other things (an eventfd), such as the signals a build
// waits for.
#pragma once

namespace dirlume {

class Wakeup {
 public:
  // Raises the numbered error when no eventfd can be had.
  Wakeup();
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  // Raises the flag; safe from any thread, and more than once.
  void raise() noexcept;
  // Readable from when the flag is raised on.
  int descriptor() const noexcept { return fd_; }

 private:
  int fd_;
};

}  // namespace dirlume
