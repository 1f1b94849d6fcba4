#include "files/commit_queue.h"

#include <algorithm>
#include <utility>

namespace dirlume {

CommitQueue::CommitQueue(std::size_t committers, std::size_t mostWaiting,
                         std::function<void(const std::string&)> syncFolder)
    : syncFolder_(std::move(syncFolder)),
      mostWaiting_(std::max<std::size_t>(mostWaiting, 1)),
      mostCommitters_(std::max<std::size_t>(committers, 1)) {
  committers_.reserve(mostCommitters_);
}

CommitQueue::~CommitQueue() {
  settle();
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  work_.notify_all();
  committers_.clear();
}

std::shared_ptr<CommitGroup> CommitQueue::group() { return std::make_shared<CommitGroup>(); }

OutputHandover CommitQueue::handoverTo(std::shared_ptr<CommitGroup> group) {
  return [this, group = std::move(group)](std::unique_ptr<PendingOutput> output) { add(group, std::move(output)); };
}

void CommitQueue::add(const std::shared_ptr<CommitGroup>& group, std::unique_ptr<PendingOutput> output) {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_ < mostWaiting_; });
    group->waiting_.push_back(std::move(output));
    ++waiting_;
    // A group is ready while it has outputs waiting and no committer is on
    // it: then no later output of it can pass an earlier one.
    if (!group->busy_ && group->waiting_.size() == 1) ready_.push_back(group);
    // Committers start as outputs come, one more whenever more groups are
    // ready than committers idle, up to their number: a build that
    // writes little starts few, and one that writes nothing none.
    if (idle_ < ready_.size() && committers_.size() < mostCommitters_) {
      try {
        committers_.emplace_back([this] { commitInTurn(); });
        ++idle_;
      } catch (...) {
        if (committers_.empty()) {
          // No committer at all would ever place it: the writer is told.
          group->waiting_.pop_back();
          --waiting_;
          if (group->waiting_.empty()) std::erase(ready_, group);
          throw;
        }
      }
    }
  }
  work_.notify_one();
}

void CommitQueue::settle() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return waiting_ == 0 && !syncing_; });
    if (unsynced_.empty()) return;
    syncPlaced(lock);
  }
}

void CommitQueue::commitInTurn() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // The folders are synced once nothing is left to place: one sync for
    // the whole batch of renames before it.
    work_.wait(lock, [&] { return ending_ || !ready_.empty() || (waiting_ == 0 && !syncing_ && !unsynced_.empty()); });
    if (!ready_.empty()) {
      --idle_;
      std::shared_ptr<CommitGroup> group = std::move(ready_.front());
      ready_.pop_front();
      std::unique_ptr<PendingOutput> output = std::move(group->waiting_.front());
      group->waiting_.pop_front();
      group->busy_ = true;
      const bool dropped = group->failure_.has_value();
      lock.unlock();
      std::optional<RunError> failure;
      if (!dropped) {
        try {
          runNumbered([&] {
            output->makeDurable();
            output->place();
          });
        } catch (const RunError& error) {
          failure = error;
        }
      }
      const bool placed = !dropped && !failure;
      std::string folder = placed ? output->folder() : std::string();
      output.reset();
      lock.lock();
      if (failure) group->failure_ = std::move(failure);
      if (placed) unsynced_.emplace_back(std::move(folder), group);
      group->busy_ = false;
      ++idle_;
      --waiting_;
      if (!group->waiting_.empty()) ready_.push_back(std::move(group));
      changed_.notify_all();
      if (waiting_ == 0) work_.notify_one();
      continue;
    }
    if (waiting_ == 0 && !syncing_ && !unsynced_.empty()) {
      --idle_;
      syncPlaced(lock);
      ++idle_;
      continue;
    }
    if (ending_) return;
  }
}

void CommitQueue::syncPlaced(std::unique_lock<std::mutex>& lock) {
  std::vector<std::pair<std::string, std::shared_ptr<CommitGroup>>> placed;
  placed.swap(unsynced_);
  syncing_ = true;
  lock.unlock();
  std::vector<std::string> folders;
  for (const auto& entry : placed) folders.push_back(entry.first);
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  std::vector<std::pair<std::string, RunError>> failures;
  for (const std::string& folder : folders) {
    try {
      runNumbered([&] { syncFolder_(folder); });
    } catch (const RunError& error) {
      failures.emplace_back(folder, error);
    }
  }
  lock.lock();
  for (const auto& [folder, group] : placed) {
    for (const auto& [failed, error] : failures) {
      if (failed == folder && !group->failure_) group->failure_ = error;
    }
  }
  syncing_ = false;
  changed_.notify_all();
  work_.notify_all();
}

}  // namespace dirlume
