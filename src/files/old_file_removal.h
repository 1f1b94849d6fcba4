// The old files that outputs replaced, held open across the rename that
// took their last name and let go on threads of their own: on ext4 a file
// whose last name and last reference go has its blocks freed there and then
// (milliseconds for a file of megabytes), which the committer that put the
// new file in its place need not wait for.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dirlume {

class OldFileRemoval {
 public:
  // Up to `threads` threads, started as removals come: one more whenever
  // more removals wait than threads are idle.
  explicit OldFileRemoval(std::size_t threads = 1);
  // Settles, then ends the threads.
  ~OldFileRemoval();
  OldFileRemoval(const OldFileRemoval&) = delete;
  OldFileRemoval& operator=(const OldFileRemoval&) = delete;

  // Runs `removal` (which must not throw) on a thread, in the order given
  // (with more than one thread, several at once). When no thread can be
  // started it runs here and now.
  void add(std::function<void()> removal) noexcept;
  // Whether fewer than `mostWaiting` removals are waiting or on their way:
  // each holds a descriptor open, and those must never take the ones a
  // build needs for its own files. A file system that finds no room lets
  // the rename free the old file itself.
  bool hasRoom() noexcept;
  // Waits until every removal given is done.
  void settle() noexcept;

  // The most removals waiting or on their way, for hasRoom().
  static constexpr std::size_t mostWaiting = 64;

 private:
  void removeInTurn();

  std::size_t mostThreads_;
  std::mutex mutex_;
  std::condition_variable work_;     // for the threads
  std::condition_variable settled_;  // for settle()
  std::deque<std::function<void()>> waiting_;
  std::size_t busy_ = 0;  // threads on a removal
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace dirlume
