// The thread that lets the old files go: in the order given, and settled
// only once each is done.
#include "files/old_file_removal.h"

#include <gtest/gtest.h>

#include <chrono>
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

}  // namespace
}  // namespace dirlume
