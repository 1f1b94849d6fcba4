// The registry of exit actions, and a fatal signal that arrives while the
// signals are held: it waits for the hold to end and then still runs the
// registered actions and sets the status.
#include "system/exit_actions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/scratch_files.h"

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
