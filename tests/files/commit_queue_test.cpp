// The committer of a build, with outputs in memory that note what is done
// to them: each group placed in its order and only once durable, nothing of
// a group after its failure, other groups going on meanwhile, the folders
// of a batch of renames synced once, and room for only so many outputs.
#include "files/commit_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "errors/run_error.h"
#include "support/wait_until.h"

namespace dirlume {
namespace {

// What happened to the outputs, in order, and a gate that can hold the
// sync of chosen outputs.
class Disk {
 public:
  // Called from the committers' threads as well as the test's, so the lock gives all events one
  // order, which the tests compare by position.
  void note(std::string event) {
    std::lock_guard guard(mutex_);
    events_.push_back(std::move(event));
  }
  // Gives a copy, so a test can search it while committers go on adding events.
  std::vector<std::string> events() const {
    std::lock_guard guard(mutex_);
    return events_;
  }
  // Call this before handing over the output, or a committer may be past the gate already.
  void hold(const std::string& name) {
    std::lock_guard guard(mutex_);
    held_.insert(name);
  }
  void release(const std::string& name) {
    {
      std::lock_guard guard(mutex_);
      held_.erase(name);
    }
    // Wakes all waiters, as each waits for its own name and a single wake-up could reach the wrong
    // one.
    released_.notify_all();
  }
  void waitWhileHeld(const std::string& name) {
    std::unique_lock guard(mutex_);
    // Counted under the same lock that the wait gives up only when it really blocks. An output
    // that is not held goes in and out of the count unseen, so waitingAtTheGate() shows only those
    // stopped here.
    ++waitingAtTheGate_;
    released_.wait(guard, [&] { return !held_.contains(name); });
    --waitingAtTheGate_;
  }
  int waitingAtTheGate() const {
    std::lock_guard guard(mutex_);
    return waitingAtTheGate_;
  }
  void syncFolder(const std::string& folder) {
    // Throws before the note, so a failed sync leaves no event.
    if (folder == failingFolder) throw RunError(deviceIoError);
    note("sync " + folder);
  }
  // Read without the lock, so it has to be set before any output is handed over.
  std::string failingFolder;

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::vector<std::string> events_;
  std::set<std::string> held_;
  int waitingAtTheGate_ = 0;
};

// An output that writes nothing and notes its steps as "durable", "placed" or "dropped" and its
// name. It refers to the Disk, which therefore has to outlive the queue that holds the outputs.
class Output final : public PendingOutput {
 public:
  Output(Disk& disk, std::string name, std::string folder, std::optional<int> failure = {})
      : disk_(disk), name_(std::move(name)), folder_(std::move(folder)), failure_(failure) {}
  ~Output() override {
    // Covers both an output that failed and one never tried: whatever is destroyed without being
    // placed counts as dropped.
    if (!placed_) disk_.note("dropped " + name_);
  }
  void makeDurable() override {
    disk_.waitWhileHeld(name_);
    // Comes after the gate and before the note, so a failing output can be held too and never
    // appears as durable.
    if (failure_) throw RunError(*failure_, name_);
    disk_.note("durable " + name_);
  }
  void place() override {
    disk_.note("placed " + name_);
    placed_ = true;
  }
  const std::string& folder() const override { return folder_; }

 private:
  Disk& disk_;
  std::string name_;
  std::string folder_;
  std::optional<int> failure_;
  bool placed_ = false;
};

std::vector<std::string> eventsOf(const std::vector<std::string>& events, const std::string& name) {
  std::vector<std::string> found;
  for (const std::string& event : events) {
    // The space before the name keeps "1" from matching "placed 11", and "www" from matching "sync
    // www/area0". What is kept is the first word: "placed a.html" gives "placed".
    if (event.ends_with(" " + name)) found.push_back(event.substr(0, event.find(' ')));
  }
  return found;
}

std::size_t positionOf(const std::vector<std::string>& events, const std::string& event) {
  // An event that is missing gets the position after the last one, so a comparison of positions
  // means something only once both events are known to be there.
  return static_cast<std::size_t>(std::find(events.begin(), events.end(), event) - events.begin());
}

TEST(CommitQueue, EachGroupInItsOrderOnceDurableAndNothingOfAGroupAfterItsFailure) {
  Disk disk;
  std::shared_ptr<CommitGroup> pages, failing;
  {
    // Four committers, so that a free one is there for the failing group while another is held.
    // The inner block ends the queue before the final events are read.
    CommitQueue queue(4, 16, [&](const std::string& folder) { disk.syncFolder(folder); });
    pages = queue.group();
    failing = queue.group();
    const OutputHandover toPages = queue.handoverTo(pages);
    const OutputHandover toFailing = queue.handoverTo(failing);
    // The first page waits for the disk: the list behind it waits too,
    // though committers are free.
    disk.hold("a.html");
    toPages(std::make_unique<Output>(disk, "a.html", "www"));
    toPages(std::make_unique<Output>(disk, "a.json", "www"));
    toFailing(std::make_unique<Output>(disk, "b.html", "www", diskFull));
    toFailing(std::make_unique<Output>(disk, "b.json", "www"));
    ASSERT_TRUE(waitUntil([&] { return disk.waitingAtTheGate() == 1; }));
    // Another group is not held up by it.
    ASSERT_TRUE(waitUntil([&] { return eventsOf(disk.events(), "b.json") == std::vector<std::string>{"dropped"}; }));
    EXPECT_EQ(eventsOf(disk.events(), "a.json"), std::vector<std::string>{});
    disk.release("a.html");
    // Waits until the outputs handed over are dealt with; the failures of the groups are looked at
    // only after that.
    queue.settle();
    EXPECT_EQ(pages->failure(), std::nullopt);
    ASSERT_TRUE(failing->failure().has_value());
    EXPECT_EQ(failing->failure()->number(), diskFull);
    EXPECT_EQ(failing->failure()->subject(), "b.html");
  }
  const std::vector<std::string> events = disk.events();
  EXPECT_EQ(eventsOf(events, "a.html"), (std::vector<std::string>{"durable", "placed"}));
  EXPECT_EQ(eventsOf(events, "a.json"), (std::vector<std::string>{"durable", "placed"}));
  EXPECT_LT(positionOf(events, "placed a.html"), positionOf(events, "durable a.json"));
  EXPECT_EQ(eventsOf(events, "b.html"), std::vector<std::string>{"dropped"});
  // The renames made durable after the last of them.
  EXPECT_EQ(eventsOf(events, "www").size(), 1u);
  EXPECT_GT(positionOf(events, "sync www"), positionOf(events, "placed a.json"));
}

TEST(CommitQueue, TheFoldersOfABatchOfRenamesAreSyncedOnceEach) {
  Disk disk;
  // The room of 64 must exceed the 41 outputs of this test, as the only committer is held while
  // they are handed over and a full queue would block this thread for good.
  CommitQueue queue(1, 64, [&](const std::string& folder) { disk.syncFolder(folder); });
  // The one committer is held on the first output while the batch comes.
  disk.hold("first");
  queue.handoverTo(queue.group())(std::make_unique<Output>(disk, "first", "www"));
  ASSERT_TRUE(waitUntil([&] { return disk.waitingAtTheGate() == 1; }));
  for (int area = 0; area < 20; ++area) {
    const OutputHandover handover = queue.handoverTo(queue.group());
    handover(std::make_unique<Output>(disk, "page" + std::to_string(area), "www"));
    handover(std::make_unique<Output>(disk, "file" + std::to_string(area), "www/area" + std::to_string(area % 2)));
  }
  disk.release("first");
  queue.settle();
  const std::vector<std::string> events = disk.events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "sync www"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "sync www/area0"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "sync www/area1"), 1);
  // One first output and two for each of the 20 areas make 41 placed, against three syncs.
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.starts_with("placed"); }),
            41);
}

TEST(CommitQueue, AFolderThatCannotBeSyncedFailsTheGroupsPlacedInIt) {
  Disk disk;
  disk.failingFolder = "www/files";
  CommitQueue queue(2, 8, [&](const std::string& folder) { disk.syncFolder(folder); });
  std::shared_ptr<CommitGroup> inside = queue.group();
  std::shared_ptr<CommitGroup> beside = queue.group();
  queue.handoverTo(inside)(std::make_unique<Output>(disk, "page", "www/files"));
  queue.handoverTo(beside)(std::make_unique<Output>(disk, "other", "www"));
  queue.settle();
  // The page itself was made durable and placed without error; the failure comes from the sync
  // afterwards and still counts against its group.
  ASSERT_TRUE(inside->failure().has_value());
  EXPECT_EQ(inside->failure()->number(), deviceIoError);
  EXPECT_EQ(beside->failure(), std::nullopt);
}

TEST(CommitQueue, AWriterWaitsForRoomWhenTheOutputsWaitingAreMany) {
  Disk disk;
  // One committer and room for two outputs. The one at the gate still takes up room, so "0" and
  // "1" fill the queue.
  CommitQueue queue(1, 2, [&](const std::string& folder) { disk.syncFolder(folder); });
  const OutputHandover handover = queue.handoverTo(queue.group());
  disk.hold("0");
  handover(std::make_unique<Output>(disk, "0", "www"));
  handover(std::make_unique<Output>(disk, "1", "www"));
  std::atomic<bool> third{false};
  // The third handover needs a thread of its own, because it blocks until this thread releases
  // "0".
  std::jthread writer([&] {
    handover(std::make_unique<Output>(disk, "2", "www"));
    third = true;
  });
  ASSERT_TRUE(waitUntil([&] { return disk.waitingAtTheGate() == 1; }));
  // That something does not happen can only be seen by waiting: the pause gives the writer time to
  // get through if there were room.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(third);
  disk.release("0");
  // Returns only once the handover has, so the flag is set by the time it is read.
  writer.join();
  EXPECT_TRUE(third);
  queue.settle();
  EXPECT_EQ(eventsOf(disk.events(), "2"), (std::vector<std::string>{"durable", "placed"}));
}

// The threads of this process.
std::size_t threadCount() {
  // Linux lists one directory here for each thread of the process, so the number of entries is the
  // number of threads.
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                std::filesystem::directory_iterator()));
}

// Committers start as outputs come: none for a queue handed nothing, and
// no more than it may have however many groups are ready.
TEST(CommitQueue, CommittersStartAsOutputsComeUpToTheirNumber) {
  Disk disk;
  // Taken before the queue exists, so threads the process already has do not matter.
  const std::size_t before = threadCount();
  CommitQueue queue(4, 16, [&](const std::string& folder) { disk.syncFolder(folder); });
  // With nothing handed over this must return at once and start no thread.
  queue.settle();
  EXPECT_EQ(threadCount(), before);
  constexpr int groups = 6;
  for (int at = 0; at < groups; ++at) {
    const std::string name = std::to_string(at);
    // Each output is held under its own name, so a committer that takes one stays with it and
    // cannot serve a second group.
    disk.hold(name);
    queue.handoverTo(queue.group())(std::make_unique<Output>(disk, name, "www"));
  }
  ASSERT_TRUE(waitUntil([&] { return disk.waitingAtTheGate() == 4; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Looked at again after a pause, since reaching four does not show that a fifth would not
  // follow; two of the six groups are still waiting.
  EXPECT_EQ(disk.waitingAtTheGate(), 4);
  EXPECT_EQ(threadCount(), before + 4);
  // Opens the gate for the two outputs not yet begun as well, so they pass without stopping when a
  // committer gets to them.
  for (int at = 0; at < groups; ++at) disk.release(std::to_string(at));
  queue.settle();
  for (int at = 0; at < groups; ++at) {
    EXPECT_EQ(eventsOf(disk.events(), std::to_string(at)), (std::vector<std::string>{"durable", "placed"})) << at;
  }
}

}  // namespace
}  // namespace dirlume
