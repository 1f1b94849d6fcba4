// The files folders of a board in memory: downloads with their sizes and
// times, entries that are no downloads, and folders that cannot be read.
// The test changes them between builds; the build may read from any thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "errors/run_error.h"
#include "files/area_folder.h"

namespace dirlume {

class MemoryAreaFolders final : public AreaFolders {
 public:
  // A download `name` in `folder`, changed at `modified` (nanoseconds); the
  // folder's own time moves with it when the name is new, as a directory's does.
  void put(const std::string& folder, const std::string& name, std::int64_t size, std::int64_t modified) {
    std::lock_guard guard(mutex_);
    FolderContents& contents = folders_[folder];
    auto at = std::ranges::find(contents.files, name, &FolderFile::name);
    if (at == contents.files.end()) {
      contents.files.push_back({name, size, modified});
      contents.folderModifiedNanoseconds = std::max(contents.folderModifiedNanoseconds, modified);
      std::ranges::sort(contents.files, {}, &FolderFile::name);
    } else {
      *at = {name, size, modified};
    }
  }
  void remove(const std::string& folder, const std::string& name, std::int64_t when) {
    std::lock_guard guard(mutex_);
    FolderContents& contents = folders_[folder];
    std::erase_if(contents.files, [&](const FolderFile& file) { return file.name == name; });
    contents.folderModifiedNanoseconds = std::max(contents.folderModifiedNanoseconds, when);
  }
  void skip(const std::string& folder, const std::string& name, FolderSkip why) {
    std::lock_guard guard(mutex_);
    folders_[folder].skipped.push_back({name, why});
  }
  // contents() of `folder` raises `errorNumber` about it.
  void failReading(const std::string& folder, int errorNumber) {
    std::lock_guard guard(mutex_);
    failures_[folder] = errorNumber;
  }
  int reads() const {
    std::lock_guard guard(mutex_);
    return reads_;
  }

  FolderContents contents(const std::string& folder) override {
    std::lock_guard guard(mutex_);
    ++reads_;
    if (auto failure = failures_.find(folder); failure != failures_.end()) throw RunError(failure->second, folder);
    auto found = folders_.find(folder);
    if (found == folders_.end()) throw RunError(fileNotFound, folder);
    return found->second;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, FolderContents> folders_;
  std::map<std::string, int> failures_;
  int reads_ = 0;
};

}  // namespace dirlume
