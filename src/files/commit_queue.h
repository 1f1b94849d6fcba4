// The committer of a build: outputs that writers have closed are synced
// and put in place by threads of their own while the writers go on, each
// group's outputs in the order they came, and the folders of a batch of
// renames synced once for the whole batch.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "errors/run_error.h"
#include "files/pending_output.h"

namespace dirlume {

// The outputs of one writer (an area's page and its lists), placed in the
// order they were handed in. After one fails, none of the later ones is
// placed: their old files stay.
class CommitGroup {
 public:
  // The first failure, once the queue has settled; nothing when every
  // output of the group is in place.
  const std::optional<RunError>& failure() const { return failure_; }

 private:
  friend class CommitQueue;
  std::deque<std::unique_ptr<PendingOutput>> waiting_;
  bool busy_ = false;  // a committer is on one of its outputs
  std::optional<RunError> failure_;
};

class CommitQueue {
 public:
  // Up to `committers` threads sync and place, started as outputs come
  // (none for a build that hands in none); at most `mostWaiting` outputs
  // (each an open file) wait at once, a writer handing in one more waits
  // for room. `syncFolder` makes a folder's renames durable; it may raise,
  // which fails every group placed in that folder since its last sync.
  CommitQueue(std::size_t committers, std::size_t mostWaiting, std::function<void(const std::string&)> syncFolder);
  // Settles, then ends the threads.
  ~CommitQueue();
  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;

  // A new group, for one writer.
  std::shared_ptr<CommitGroup> group();
  // What hands an output to the committers as the next of `group`.
  OutputHandover handoverTo(std::shared_ptr<CommitGroup> group);
  // Waits until every output handed in is in place or dropped, and every
  // folder of those placed is synced.
  void settle();

 private:
  void add(const std::shared_ptr<CommitGroup>& group, std::unique_ptr<PendingOutput> output);
  void commitInTurn();
  // Syncs the folders of the renames since the last sync; with the lock held
  // on entry and on return.
  void syncPlaced(std::unique_lock<std::mutex>& lock);

  std::function<void(const std::string&)> syncFolder_;
  std::size_t mostWaiting_;
  std::mutex mutex_;
  std::condition_variable work_;     // for the committers
  std::condition_variable changed_;  // for writers waiting for room, and settle()
  // Groups with outputs waiting and no committer on them, in the order
  // their turn came.
  std::deque<std::shared_ptr<CommitGroup>> ready_;
  std::size_t waiting_ = 0;  // outputs handed in, not yet placed or dropped
  std::size_t mostCommitters_;
  std::size_t idle_ = 0;  // committers started and on no output or folder sync
  // The groups placed since the last sync of their folders, by folder.
  std::vector<std::pair<std::string, std::shared_ptr<CommitGroup>>> unsynced_;
  bool syncing_ = false;
  bool ending_ = false;
  std::vector<std::jthread> committers_;
};

}  // namespace dirlume
