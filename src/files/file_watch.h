// Changes to a few named files (a site file and its listings), for a
// preview that rebuilds when one changes. The real one is inotify's
// (InotifyWatch); tests of the rebuild's logic may use their own.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace dirlume {

class FileWatch {
 public:
  virtual ~FileWatch() = default;
  // Watches exactly `files` from now on; a change already noticed and not
  // yet taken is kept. A file that does not exist yet is noticed when it
  // comes.
  virtual void watch(const std::vector<std::filesystem::path>& files) = 0;
  // The watched files changed since the last call, as given to watch();
  // waits up to `limit` for the first change, then takes what has come.
  virtual std::set<std::filesystem::path> changes(std::chrono::milliseconds limit) = 0;
};

// Watches the folder of each file, so that a file written in place, one
// replaced by a rename (as editors save) and one deleted and made again are
// all noticed; and each file itself, which follows a symbolic link to its
// target. A file whose folder is not there is not watched. Raises RunError
// about a folder it cannot watch otherwise.
class InotifyWatch final : public FileWatch {
 public:
  InotifyWatch();
  ~InotifyWatch() override;
  InotifyWatch(const InotifyWatch&) = delete;
  InotifyWatch& operator=(const InotifyWatch&) = delete;

  void watch(const std::vector<std::filesystem::path>& files) override;
  std::set<std::filesystem::path> changes(std::chrono::milliseconds limit) override;

 private:
  // Reads the events there are, into pending_.
  void readEvents();

  int fd_ = -1;
  // For each watch: the folder it is on and the files in it that are
  // watched (by name), or the one file it is on itself.
  struct Watched {
    std::map<std::string, std::filesystem::path> byName;  // a folder's watched files
    std::filesystem::path file;                           // or the file itself
  };
  std::map<int, Watched> watches_;
  std::set<std::filesystem::path> pending_;
};

}  // namespace dirlume
