/*
 * Runs removals on background threads, started as work arrives up to a set number. add() queues a
 * removal, or runs it on the caller's thread when queueing throws; removeInTurn() takes from the
 * front and runs it with the mutex released.
 */
#include "files/old_file_removal.h"

#include <algorithm>
#include <utility>

namespace dirlume {

OldFileRemoval::OldFileRemoval(std::size_t threads) : mostThreads_(std::max<std::size_t>(threads, 1)) {}

OldFileRemoval::~OldFileRemoval() {
  settle();
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void OldFileRemoval::add(std::function<void()> removal) noexcept {
  try {
    std::lock_guard lock(mutex_);
    // Idle threads: those started and on no removal.
    if (threads_.size() - busy_ <= waiting_.size() && threads_.size() < mostThreads_) {
      // With one thread started and busy and nothing waiting, 0 <= 0 starts a second; were it
      // idle, 1 <= 0 fails and it takes the removal itself.
      threads_.emplace_back([this] { removeInTurn(); });
    }
    waiting_.push_back(std::move(removal));
  } catch (...) {
    // No thread or no room for it: the committer waits for this one, as
    // it would without a remover.
    if (removal) removal();
    return;
  }
  work_.notify_one();
}

bool OldFileRemoval::hasRoom() noexcept {
  std::lock_guard lock(mutex_);
  return waiting_.size() + busy_ < mostWaiting;
}

void OldFileRemoval::settle() noexcept {
  std::unique_lock lock(mutex_);
  settled_.wait(lock, [&] { return waiting_.empty() && busy_ == 0; });
}

void OldFileRemoval::removeInTurn() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return ending_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    std::function<void()> removal = std::move(waiting_.front());
    waiting_.pop_front();
    ++busy_;
    lock.unlock();
    removal();
    // Destroys what the removal holds while unlocked and before `busy_` falls, so settle() waits
    // for that too.
    removal = nullptr;
    lock.lock();
    --busy_;
    if (waiting_.empty() && busy_ == 0) settled_.notify_all();
  }
}

}  // namespace dirlume
