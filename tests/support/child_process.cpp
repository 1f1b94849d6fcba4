/*
 * Forks a child with its three standard streams redirected and follows it until it is reaped. Both
 * public ways of starting meet in start() and differ in the last step done in the child: an exec
 * or a function call. running(), wait() and kill() rest on poll(), which reaps the child without
 * blocking and sets status_. Once status_ is set the pid is neither waited for nor signalled
 * again, since the system may give that number to another process.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <fstream>

namespace dirlume {
namespace {

// A file of no name in memory, for what the child writes: it never fills
// up like a pipe, so the child never waits for the test to read.
int memoryFile(const char* name) { return ::memfd_create(name, MFD_CLOEXEC); }

int openFor(const std::filesystem::path& path, int flags) { return ::open(path.c_str(), flags | O_CLOEXEC, 0644); }

std::string everythingIn(int fd) {
  std::string text;
  if (fd < 0) return text;
  char chunk[4096];
  // The child's descriptor shares its file position with this one, so a plain read would move the
  // place where the child writes next; pread with an offset of its own leaves it alone.
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, chunk, sizeof chunk, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
    at += got;
  }
  return text;
}

void closeIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& command, const ChildSetup& setup) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  start(
      [&] {
        // execvp returns only on failure, and start() then ends the child with 127, as it does for
        // an empty command.
        if (argv[0] != nullptr) ::execvp(argv[0], argv.data());
      },
      setup);
}

ChildProcess::ChildProcess(const std::function<int()>& body, const ChildSetup& setup, Calling)
    : ChildProcess() {
  // _exit ends the copy without running the test's exit handlers or flushing stdio buffers copied
  // from it.
  start([&] { ::_exit(body()); }, setup);
}

ChildProcess ChildProcess::calling(const std::function<int()>& body, const ChildSetup& setup) {
  return ChildProcess(body, setup, Calling{});
}

void ChildProcess::start(const std::function<void()>& inChild, const ChildSetup& setup) {
  // Opened before the fork and the chdir, so a relative path is taken from the test's directory,
  // not from setup.directory.
  int input = openFor(setup.input, O_RDONLY);
  int output = -1;
  if (setup.output.empty()) {
    output = output_ = memoryFile("output");
  } else {
    output = openFor(setup.output, O_WRONLY | O_CREAT | O_TRUNC);
  }
  errors_ = memoryFile("errors");
  const std::string directory = setup.directory.string();
  // If one of the files failed to open, nothing is forked and pid_ stays -1, which started()
  // reports as false.
  if (input >= 0 && output >= 0 && errors_ >= 0) {
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls from here to the exec.
      ::setpgid(0, 0);
      if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
      if (::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
          ::dup2(errors_, STDERR_FILENO) < 0) {
        ::_exit(126);
      }
      inChild();
      ::_exit(127);
    }
    // Set on both sides, so the group is there before either goes on.
    if (pid_ > 0) ::setpgid(pid_, pid_);
  }
  closeIfOpen(input);
  // When the output is kept, both variables hold the same descriptor, which must stay open for
  // output().
  if (output != output_) closeIfOpen(output);
}

ChildProcess::~ChildProcess() {
  kill();
  closeIfOpen(output_);
  closeIfOpen(errors_);
}

bool ChildProcess::running() {
  poll();
  return started() && !status_;
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds limit) {
  waitUntil([&] { return !running(); }, limit);
  return status_;
}

void ChildProcess::kill() {
  if (!running()) return;
  ::kill(-pid_, SIGKILL);
  int raw = 0;
  while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
  }
  // Set without a look at raw; peakKilobytes_ stays empty because only poll() fills it.
  status_ = -1;
}

std::string ChildProcess::output() const { return everythingIn(output_); }

std::string ChildProcess::errors() const { return everythingIn(errors_); }

void ChildProcess::poll() {
  if (status_ || pid_ <= 0) return;
  int raw = 0;
  struct rusage usage {};
  // With WNOHANG the call gives 0 while the child still runs, so nothing is recorded until the
  // call that reaps it.
  if (::wait4(pid_, &raw, WNOHANG, &usage) == pid_) {
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    peakKilobytes_ = usage.ru_maxrss;
  }
}

ToolResult runTool(const std::vector<std::string>& command, std::chrono::milliseconds limit) {
  ChildProcess tool(command);
  ToolResult result;
  if (!tool.started()) return result;
  result.status = tool.wait(limit).value_or(-1);
  // Does nothing if the tool has ended; after a timeout it stops the tool before the output is
  // read.
  tool.kill();
  result.output = tool.output();
  return result;
}

std::string mappedFiles(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::ostringstream text;
  text << maps.rdbuf();
  return text.str();
}

}  // namespace dirlume
