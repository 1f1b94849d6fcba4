// The real program run unattended: its input from a file, its standard
// output (the final screen as text) into a file, both in its working
// directory, and its exit status once it has ended.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/wait_until.h"

namespace dirlume {

// The answers as lines of standard input, each ended with `lineEnd`.
std::string answerLines(const std::vector<std::string>& answers, const std::string& lineEnd = "\n");

// The program started with `input` as answers.txt on its standard input and
// screen.txt as its standard output, in `workingDirectory`; killed if a test
// leaves it running.
class BatchProgram {
 public:
  BatchProgram(const std::filesystem::path& workingDirectory, const std::string& input,
               const std::vector<std::string>& arguments = {});
  BatchProgram(const BatchProgram&) = delete;
  BatchProgram& operator=(const BatchProgram&) = delete;

  pid_t pid() const { return child_->pid(); }
  bool running() { return child_->running(); }
  // The exit status once the program has ended by itself (-1 if a signal
  // killed it); nothing if it is still running after `limit`.
  std::optional<int> wait(std::chrono::milliseconds limit = patientWait) { return child_->wait(limit); }
  // What it wrote to standard output, and the row `number` (from 1) of it.
  std::string screen() const;
  std::string screenRow(int number) const;

 private:
  std::filesystem::path screen_;
  std::optional<ChildProcess> child_;
};

}  // namespace dirlume
