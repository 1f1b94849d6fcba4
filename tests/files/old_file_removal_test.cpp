// The threads that let the old files go: in the order given, several at
// once when there are more, and settled only once each is done.
#include "files/old_file_removal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace dirlume {
namespace {

TEST(OldFileRemoval, RemovalsRunInTurnAndSettleWaitsForTheLast) {
  OldFileRemoval removal;
  std::mutex mutex;
  std::vector<int> done;
  for (int at = 0; at < 3; ++at) {
    removal.add([&, at] {
      // The first is slow: the others wait behind it, and so does settle().
      if (at == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::lock_guard lock(mutex);
      done.push_back(at);
    });
  }
  removal.settle();
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2}));
  }
  // Settled, it takes more, and its end waits for them too.
  {
    OldFileRemoval ending;
    ending.add([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::lock_guard lock(mutex);
      done.push_back(3);
    });
  }
  std::lock_guard lock(mutex);
  EXPECT_EQ(done, (std::vector<int>{0, 1, 2, 3}));
}

// With more than one thread, a removal that waits for the disk does not
// hold up the next: here the first waits until the second has run.
TEST(OldFileRemoval, MoreThreadsTakeRemovalsAtOnce) {
  OldFileRemoval removal(2);
  std::promise<void> second;
  std::atomic<bool> firstSawTheSecond{false};
  removal.add([&, ran = second.get_future().share()] {
    firstSawTheSecond = ran.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  });
  removal.add([&] { second.set_value(); });
  removal.settle();
  EXPECT_TRUE(firstSawTheSecond);
}

// Each removal holds a descriptor until it is done: the room for them ends
// at so many, and comes back as they are done.
TEST(OldFileRemoval, RoomForSoManyRemovalsAtOnce) {
  OldFileRemoval removal(2);
  std::promise<void> gate;
  const std::shared_future<void> open = gate.get_future().share();
  for (std::size_t at = 0; at < OldFileRemoval::mostWaiting; ++at) {
    EXPECT_TRUE(removal.hasRoom()) << at;
    removal.add([open] { open.wait(); });
  }
  EXPECT_FALSE(removal.hasRoom());
  gate.set_value();
  removal.settle();
  EXPECT_TRUE(removal.hasRoom());
}

}  // namespace
}  // namespace dirlume
