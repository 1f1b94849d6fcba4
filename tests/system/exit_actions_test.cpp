// The registry of exit actions, and a fatal signal that arrives while the
// signals are held: it waits for the hold to end and then still runs the
// registered actions and sets the status; and the wait for a signal that a
// wakeup ends.
#include "system/exit_actions.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "support/scratch_files.h"
#include "system/wakeup.h"

namespace dirlume {
namespace {

int firstRuns = 0;
int secondRuns = 0;
void countFirst() noexcept { ++firstRuns; }
void countSecond() noexcept { ++secondRuns; }

TEST(ExitActions, EachRegisteredActionRunsOnceUntilRemoved) {
  firstRuns = secondRuns = 0;
  exitActions::add(countFirst);
  exitActions::add(countFirst);
  exitActions::add(countSecond);
  exitActions::runAll();
  EXPECT_EQ(firstRuns, 1);
  EXPECT_EQ(secondRuns, 1);

  exitActions::remove(countFirst);
  exitActions::runAll();
  EXPECT_EQ(firstRuns, 1);
  EXPECT_EQ(secondRuns, 2);
  exitActions::remove(countSecond);
  exitActions::runAll();
  EXPECT_EQ(secondRuns, 2);
}

// Where the action of the death test below finds its file.
std::string unfinishedPath;
void removeUnfinished() noexcept { ::unlink(unfinishedPath.c_str()); }

TEST(SignalsHeldDeathTest, SignalArrivingDuringTheHoldEndsTheRunAfterIt) {
  ScratchDirectory scratch;
  const std::filesystem::path unfinished = scratch / ".page.htm.unfinished";
  const std::filesystem::path survivedHold = scratch / "survived-hold";
  EXPECT_EXIT(
      {
        exitActions::installSignalHandlers();
        {
          exitActions::SignalsHeld held;
          writeFile(unfinished, "half a page");
          std::raise(SIGTERM);
          // Still running: the signal waits until the hold ends.
          writeFile(survivedHold, "");
          unfinishedPath = unfinished.string();
          exitActions::add(removeUnfinished);
        }
        std::_Exit(0);  // not reached: the waiting signal ends the run
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "");
  EXPECT_TRUE(std::filesystem::exists(survivedHold));
  EXPECT_FALSE(std::filesystem::exists(unfinished));
}

}  // namespace
}  // namespace dirlume

namespace dirlume {
namespace {

// The wait of a build for a signal or its end: a signal that has come is
// given, a wakeup raised by another thread ends the wait with none, and a
// limit that passes with neither ends it too.
TEST(SignalsWaited, GivesTheSignalThatCameOrNothingOnceWokenOrTheLimitPassed) {
  using namespace std::chrono_literals;
  exitActions::SignalsWaited signals;
  Wakeup ended;
  EXPECT_EQ(signals.wait(20ms, ended.descriptor()), std::nullopt);

  ASSERT_EQ(::pthread_kill(::pthread_self(), SIGUSR1), 0);
  EXPECT_EQ(signals.wait(std::nullopt, ended.descriptor()), std::optional<int>(SIGUSR1));

  const auto start = std::chrono::steady_clock::now();
  std::jthread finishing([&] {
    std::this_thread::sleep_for(50ms);
    ended.raise();
  });
  EXPECT_EQ(signals.wait(std::nullopt, ended.descriptor()), std::nullopt);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
  // Raised, it stays raised.
  EXPECT_EQ(signals.wait(std::nullopt, ended.descriptor()), std::nullopt);
}

}  // namespace
}  // namespace dirlume
