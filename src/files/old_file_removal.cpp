#include "files/old_file_removal.h"

#include <utility>

namespace dirlume {

OldFileRemoval::~OldFileRemoval() {
  settle();
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  work_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void OldFileRemoval::add(std::function<void()> removal) noexcept {
  try {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { removeInTurn(); });
    waiting_.push_back(std::move(removal));
  } catch (...) {
    // No thread or no room for it: the writer waits for this one.
    if (removal) removal();
    return;
  }
  work_.notify_one();
}

void OldFileRemoval::settle() noexcept {
  std::unique_lock lock(mutex_);
  settled_.wait(lock, [&] { return waiting_.empty() && !busy_; });
}

void OldFileRemoval::removeInTurn() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return ending_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    std::function<void()> removal = std::move(waiting_.front());
    waiting_.pop_front();
    busy_ = true;
    lock.unlock();
    removal();
    removal = nullptr;
    lock.lock();
    busy_ = false;
    if (waiting_.empty()) settled_.notify_all();
  }
}

}  // namespace dirlume
