// The floor of a conversion: what any program that reads the same listings
// and writes the same bytes as durably must take, measured from one process
// with as many threads as the build has jobs, so that no process starts
// flatter the program.
//
//   write_floor [--jobs N] [--old-beside] FOLDER < SPEC
//
// Each line of SPEC is one output: "BYTES NAME" or "BYTES NAME LISTING".
// Each thread takes the next output, reads its listing whole (if it has
// one), then writes BYTES zero bytes to a hidden temporary file in FOLDER,
// syncs it, renames it to NAME and syncs FOLDER: the steps the program takes
// for every file it writes. With --old-beside, the file NAME had before is
// held open across the rename and closed by a thread of its own, so that
// its blocks are freed off the writers' path, as a build does. Prints
// nothing; exits 1 on the first failure.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t bufferSize = 64 * 1024;

struct Output {
  std::size_t bytes = 0;
  std::string name;
  std::string listing;  // empty: none to read
};

[[noreturn]] void fail(const std::string& what) {
  std::cerr << "write_floor: " << what << ": " << std::strerror(errno) << '\n';
  std::exit(1);
}

void readWhole(const std::string& path, std::vector<char>& buffer) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) fail("cannot open " + path);
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
    if (count < 0) fail("cannot read " + path);
    if (count == 0) break;
  }
  ::close(descriptor);
}

// The old files held open across their renames, closed in turn by one
// thread until finish().
class OldFiles {
 public:
  void add(int descriptor) {
    {
      std::lock_guard lock(mutex_);
      waiting_.push_back(descriptor);
    }
    changed_.notify_one();
  }
  void finish() {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    changed_.notify_one();
    thread_.join();
  }

 private:
  void closeInTurn() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return ending_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      const int descriptor = waiting_.front();
      waiting_.pop_front();
      lock.unlock();
      ::close(descriptor);
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<int> waiting_;
  bool ending_ = false;
  std::thread thread_{[this] { closeInTurn(); }};
};

void writeDurably(const std::string& folder, const Output& output, const std::vector<char>& zeros,
                  OldFiles* oldFiles) {
  const std::string temporary = folder + "/." + output.name + ".floor";
  const std::string path = folder + "/" + output.name;
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) fail("cannot create " + temporary);
  for (std::size_t left = output.bytes; left > 0;) {
    const std::size_t chunk = left < zeros.size() ? left : zeros.size();
    const ssize_t count = ::write(descriptor, zeros.data(), chunk);
    if (count <= 0) fail("cannot write " + temporary);
    left -= static_cast<std::size_t>(count);
  }
  if (::fsync(descriptor) != 0) fail("cannot sync " + temporary);
  ::close(descriptor);
  const int old = oldFiles != nullptr ? ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
  if (::rename(temporary.c_str(), path.c_str()) != 0) fail("cannot rename " + temporary);
  if (old >= 0) oldFiles->add(old);
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) fail("cannot open " + folder);
  if (::fsync(directory) != 0 && errno != EINVAL) fail("cannot sync " + folder);
  ::close(directory);
}

}  // namespace

int main(int argc, char** argv) {
  unsigned jobs = 1;
  bool oldBeside = false;
  std::string folder;
  for (int at = 1; at < argc; ++at) {
    const std::string argument = argv[at];
    if (argument == "--jobs" && at + 1 < argc) {
      jobs = static_cast<unsigned>(std::strtoul(argv[++at], nullptr, 10));
    } else if (argument == "--old-beside") {
      oldBeside = true;
    } else if (folder.empty()) {
      folder = argument;
    } else {
      folder.clear();
      break;
    }
  }
  if (folder.empty() || jobs == 0) {
    std::cerr << "usage: write_floor [--jobs N] [--old-beside] FOLDER < SPEC\n";
    return 2;
  }

  std::vector<Output> outputs;
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream fields(line);
    Output output;
    if (!(fields >> output.bytes >> output.name)) continue;
    fields >> output.listing;
    outputs.push_back(output);
  }

  std::optional<OldFiles> oldFiles;
  if (oldBeside) oldFiles.emplace();
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  for (unsigned thread = 0; thread < jobs; ++thread) {
    threads.emplace_back([&] {
      std::vector<char> buffer(bufferSize);
      const std::vector<char> zeros(bufferSize, 0);
      for (std::size_t at = next++; at < outputs.size(); at = next++) {
        if (!outputs[at].listing.empty()) readWhole(outputs[at].listing, buffer);
        writeDurably(folder, outputs[at], zeros, oldFiles ? &*oldFiles : nullptr);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  if (oldFiles) oldFiles->finish();
  return 0;
}
