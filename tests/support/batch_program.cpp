#include "support/batch_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/scratch_files.h"
#include "support/text_lines.h"

namespace dirlume {

std::string answerLines(const std::vector<std::string>& answers, const std::string& lineEnd) {
  std::string text;
  for (const std::string& answer : answers) text += answer + lineEnd;
  return text;
}

BatchProgram::BatchProgram(const std::filesystem::path& workingDirectory, const std::string& input,
                           const std::vector<std::string>& arguments)
    : screen_(workingDirectory / "screen.txt") {
  const std::filesystem::path answers = workingDirectory / "answers.txt";
  writeFile(answers, input);
  const std::string directory = workingDirectory.string();
  const std::string inputName = answers.string();
  const std::string outputName = screen_.string();
  std::vector<char*> argv{const_cast<char*>(DIRLUME_BINARY)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls between fork and exec.
    int in = ::open(inputName.c_str(), O_RDONLY);
    int out = ::open(outputName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
    if (::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0) ::_exit(126);
    ::execv(DIRLUME_BINARY, argv.data());
    ::_exit(127);
  }
}

BatchProgram::~BatchProgram() {
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool BatchProgram::running() {
  poll();
  return !status_;
}

std::optional<int> BatchProgram::wait(std::chrono::milliseconds limit) {
  waitUntil([&] { return !running(); }, limit);
  return status_;
}

std::string BatchProgram::screen() const { return readFile(screen_); }

std::string BatchProgram::screenRow(int number) const { return lineOf(screen(), number); }

void BatchProgram::poll() {
  if (status_ || pid_ <= 0) return;
  int raw = 0;
  if (::waitpid(pid_, &raw, WNOHANG) == pid_) status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace dirlume
