// A child process of a test: a program started with its arguments (no
// shell), or a function run in a forked copy of the test. Its standard
// input comes from a file, its standard output goes to a file or is kept,
// and its standard error is kept. It leads a process group of its own, so
// whatever it starts goes with it when it is killed, and it is killed if a
// test leaves it running.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/wait_until.h"

namespace dirlume {

struct ChildSetup {
  // Read as standard input.
  std::filesystem::path input = "/dev/null";
  // Standard output written into this file (created or emptied); kept for
  // output() when empty.
  std::filesystem::path output;
  // The child's working directory; the test's own when empty.
  std::filesystem::path directory;
};

class ChildProcess {
 public:
  // Starts `command`, its first word found on PATH unless it holds a slash.
  explicit ChildProcess(const std::vector<std::string>& command, const ChildSetup& setup = {});
  // Runs `body` in a forked copy of this process, which ends with what it returns.
  static ChildProcess calling(const std::function<int()>& body, const ChildSetup& setup = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // False when no process could be made or a file of the setup could not be
  // opened. A program that cannot be executed ends with 127.
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  bool running();
  // The exit status once the child has ended (-1 if a signal ended it);
  // nothing if it is still running after `limit`.
  std::optional<int> wait(std::chrono::milliseconds limit = patientWait);
  // Kills the child and all its process group, and waits for it.
  void kill();

  // The most memory it held at once (its peak resident set, in KiB), once
  // it has ended by itself; nothing before.
  std::optional<long> peakKilobytes() const { return peakKilobytes_; }

  // What it has written to standard output (when not sent to a file) and to
  // standard error so far.
  std::string output() const;
  std::string errors() const;

 private:
  struct Calling {};
  ChildProcess() = default;
  ChildProcess(const std::function<int()>& body, const ChildSetup& setup, Calling);
  // Forks; the child sets up its files and then does `inChild`.
  void start(const std::function<void()>& inChild, const ChildSetup& setup);
  void poll();

  pid_t pid_ = -1;
  int output_ = -1;
  int errors_ = -1;
  std::optional<int> status_;
  std::optional<long> peakKilobytes_;
};

// A program run to its end with nothing on standard input: its exit status
// (-1 when it did not exit by itself, or is killed at `limit`) and standard
// output.
struct ToolResult {
  int status = -1;
  std::string output;
};
ToolResult runTool(const std::vector<std::string>& command, std::chrono::milliseconds limit = patientWait);

// The files mapped into a running process, as /proc/PID/maps lists them.
std::string mappedFiles(pid_t pid);

}  // namespace dirlume
