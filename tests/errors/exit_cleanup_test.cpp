// A fatal signal that arrives while the signals are held: it waits for the
// hold to end and then still removes the remembered file and sets the status.
#include "errors/exit_cleanup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "support/scratch_files.h"

namespace dirlume {
namespace {

TEST(SignalsHeldDeathTest, SignalArrivingDuringTheHoldEndsTheRunAfterIt) {
  ScratchDirectory scratch;
  const std::filesystem::path unfinished = scratch / ".page.htm.unfinished";
  const std::filesystem::path survivedHold = scratch / "survived-hold";
  EXPECT_EXIT(
      {
        exitCleanup::installSignalHandlers();
        {
          exitCleanup::SignalsHeld held;
          writeFile(unfinished, "half a page");
          std::raise(SIGTERM);
          // Still running: the signal waits until the hold ends.
          writeFile(survivedHold, "");
          exitCleanup::rememberTemporaryFile(unfinished.string());
        }
        std::_Exit(0);  // not reached: the waiting signal ends the run
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "");
  EXPECT_TRUE(std::filesystem::exists(survivedHold));
  EXPECT_FALSE(std::filesystem::exists(unfinished));
}

}  // namespace
}  // namespace dirlume
