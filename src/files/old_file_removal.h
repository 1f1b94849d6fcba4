// The old files that outputs replaced, held open across the rename that
// took their last name and let go on a thread of their own: on ext4 a file
// whose last name and last reference go has its blocks freed there and then
// (milliseconds for a file of megabytes), which the committer that put the
// new file in its place need not wait for.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace dirlume {

class OldFileRemoval {
 public:
  OldFileRemoval() = default;
  // Settles, then ends the thread.
  ~OldFileRemoval();
  OldFileRemoval(const OldFileRemoval&) = delete;
  OldFileRemoval& operator=(const OldFileRemoval&) = delete;

  // Runs `removal` (which must not throw) on the thread, after those given
  // before it; the thread starts with the first. When no thread can be
  // started it runs here and now.
  void add(std::function<void()> removal) noexcept;
  // Waits until every removal given is done.
  void settle() noexcept;

 private:
  void removeInTurn();

  std::mutex mutex_;
  std::condition_variable work_;     // for the thread
  std::condition_variable settled_;  // for settle()
  std::deque<std::function<void()>> waiting_;
  bool busy_ = false;  // the thread is on a removal
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace dirlume
