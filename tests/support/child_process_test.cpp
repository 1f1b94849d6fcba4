/*
 * Exercises the child process helper with real shell commands and forked copies of the test. The
 * cases cover redirection, exit statuses, failed starts, time limits and the killing of a whole
 * process group. Where something happens in another process at its own pace, the tests poll for it
 * instead of sleeping for a fixed time.
 */
#include "support/child_process.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/scratch_files.h"
#include "support/wait_until.h"

namespace dirlume {
namespace {

using namespace std::chrono_literals;

// Gone, or ended and waiting only to be reaped by whoever adopted it.
bool processEnded(pid_t pid) {
  // Signal 0 delivers nothing and just tests for the process; an error other than ESRCH, such as
  // EPERM, means that it exists.
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidField, name, state;
  // The line starts like "123 (sleep) Z", so the third word is the state as long as the name holds
  // no space.
  stat >> pidField >> name >> state;
  return state == "Z";
}

TEST(ChildProcessTest, ProgramReadsItsInputInItsDirectoryAndIsHeardOnBothOutputs) {
  ScratchDirectory scratch;
  writeFile(scratch / "in.txt", "line one\nline two\n");
  ChildSetup setup;
  setup.input = scratch / "in.txt";
  setup.directory = scratch.path();
  ChildProcess child({"sh", "-c", "pwd; cat; echo complaint >&2; exit 3"}, setup);
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.wait(), std::optional<int>(3));
  EXPECT_FALSE(child.running());
  EXPECT_EQ(child.output(), std::filesystem::canonical(scratch.path()).string() + "\nline one\nline two\n");
  EXPECT_EQ(child.errors(), "complaint\n");
}

TEST(ChildProcessTest, OutputGoesIntoItsFileWhenOneIsNamed) {
  ScratchDirectory scratch;
  // Longer than the new output on purpose: without truncation, "screen\n" would replace seven
  // characters and leave "nd longer text" behind it.
  writeFile(scratch / "out.txt", "older and longer text");
  ChildSetup setup;
  setup.output = scratch / "out.txt";
  ChildProcess child({"echo", "screen"}, setup);
  EXPECT_EQ(child.wait(), std::optional<int>(0));
  EXPECT_EQ(readFile(scratch / "out.txt"), "screen\n");
  EXPECT_EQ(child.output(), "");
}

TEST(ChildProcessTest, NothingToStartOrToExecute) {
  ChildSetup missingInput;
  missingInput.input = "/nonexistent/input.txt";
  ChildProcess unstarted({"true"}, missingInput);
  EXPECT_FALSE(unstarted.started());
  EXPECT_FALSE(unstarted.running());
  // No child means no status at all, so the result is empty and not -1.
  EXPECT_EQ(unstarted.wait(10ms), std::nullopt);

  ChildProcess unknown({"/nonexistent/program"});
  // The exec fails after the fork, so the child counts as started and the failure shows in its
  // exit status.
  ASSERT_TRUE(unknown.started());
  EXPECT_EQ(unknown.wait(), std::optional<int>(127));
}

TEST(ChildProcessTest, TimeLimitLeavesItRunningAndKillTakesItsWholeGroup) {
  // The shell starts a sleep of its own and says its pid.
  ChildProcess child({"sh", "-c", "sleep 60 & echo $!; wait"});
  // The newline shows that the whole pid has arrived; reading sooner could give no number or part
  // of one.
  ASSERT_TRUE(waitUntil([&] { return child.output().ends_with("\n"); })) << child.errors();
  const pid_t sleeper = std::atoi(child.output().c_str());
  ASSERT_GT(sleeper, 0);

  EXPECT_EQ(child.wait(50ms), std::nullopt);
  EXPECT_TRUE(child.running());
  child.kill();
  EXPECT_FALSE(child.running());
  EXPECT_EQ(child.wait(10ms), std::optional<int>(-1)) << "killed, so no exit status";
  // The sleep is a grandchild, which this process cannot wait for as its parent, so its end is
  // polled for and a zombie counts as ended.
  EXPECT_TRUE(waitUntil([&] { return processEnded(sleeper); })) << "the sleep the shell started lives on";
}

TEST(ChildProcessTest, LeftRunningItIsKilledWhenItGoes) {
  pid_t pid = -1;
  {
    ChildProcess child({"sleep", "60"});
    ASSERT_TRUE(child.started());
    pid = child.pid();
  }
  // No polling is needed here, because the destructor has already killed and reaped the child when
  // the block closes.
  EXPECT_TRUE(processEnded(pid));
}

TEST(ChildProcessTest, FunctionRunsInACopyOfTheTestAndEndsWithWhatItReturns) {
  ScratchDirectory scratch;
  ChildSetup setup;
  setup.directory = scratch.path();
  ChildProcess child = ChildProcess::calling(
      [] {
        // The relative name lands in the scratch directory because the child changes directory
        // before the function runs.
        writeFile("made.txt", "by the child");
        (void)!::write(STDOUT_FILENO, "said", 4);
        return 9;
      },
      setup);
  EXPECT_EQ(child.wait(), std::optional<int>(9));
  EXPECT_EQ(child.output(), "said");
  EXPECT_EQ(readFile(scratch / "made.txt"), "by the child");
}

TEST(ChildProcessTest, ToolRunToItsEndOrToItsLimit) {
  const ToolResult done = runTool({"sh", "-c", "printf 'a\\nb'; exit 4"});
  EXPECT_EQ(done.status, 4);
  EXPECT_EQ(done.output, "a\nb");

  const ToolResult stopped = runTool({"sh", "-c", "echo started; sleep 60"}, 200ms);
  EXPECT_EQ(stopped.status, -1);
  // What was written before the kill is kept, although the status is -1.
  EXPECT_EQ(stopped.output, "started\n");
}

}  // namespace
}  // namespace dirlume
