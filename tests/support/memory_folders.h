// The files folders of a board in memory: downloads with their sizes, times
// and checksums (made up from the name and the time unless given), entries
// that are no downloads, folders that cannot be read, and how often each
// download was read for its checksum.
// The test changes them between builds; the build may read from any thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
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
  void put(const std::string& folder, const std::string& name, std::int64_t size, std::int64_t modified,
           std::string sum = {}) {
    std::lock_guard guard(mutex_);
    FolderContents& contents = folders_[folder];
    auto at = std::ranges::find(contents.files, name, &FolderFile::name);
    if (sum.empty()) sum = madeUpSum(name, modified);
    if (at == contents.files.end()) {
      contents.files.push_back({name, size, modified, memoryDevice, ++lastInode_});
      contents.folderModifiedNanoseconds = std::max(contents.folderModifiedNanoseconds, modified);
      sums_[lastInode_] = std::move(sum);
      std::ranges::sort(contents.files, {}, &FolderFile::name);
    } else {
      at->size = size;
      at->modifiedNanoseconds = modified;
      sums_[at->inode] = std::move(sum);
    }
  }
  // 64 hex digits that differ from file to file and from time to time.
  static std::string madeUpSum(const std::string& name, std::int64_t modified) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016zx", std::hash<std::string>{}(name + std::to_string(modified)));
    return std::string(digits) + digits + digits + digits;
  }
  // The checksum of the download `name` of `folder` cannot be read.
  void failSum(const std::string& folder, const std::string& name) {
    std::lock_guard guard(mutex_);
    for (const FolderFile& file : folders_[folder].files) {
      if (file.name == name) sums_.erase(file.inode);
    }
  }
  // How often the download `name` was read for its checksum.
  int sumReads(const std::string& name) const {
    std::lock_guard guard(mutex_);
    auto found = sumReads_.find(name);
    return found == sumReads_.end() ? 0 : found->second;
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

  // The download `name` of `folder` is an archive holding `contents`.
  void putArchive(const std::string& folder, const std::string& name, ArchiveContents contents) {
    std::lock_guard guard(mutex_);
    for (const FolderFile& file : folders_[folder].files) {
      if (file.name == name) archives_[file.inode] = std::move(contents);
    }
  }
  int archiveReads(const std::string& name) const {
    std::lock_guard guard(mutex_);
    auto found = archiveReads_.find(name);
    return found == archiveReads_.end() ? 0 : found->second;
  }

  std::optional<ArchiveContents> archive(const std::string& folder, const FolderFile& file) override {
    std::lock_guard guard(mutex_);
    ++archiveReads_[file.name];
    const FolderContents& contents = folders_.at(folder);
    auto now = std::ranges::find(contents.files, file.name, &FolderFile::name);
    if (now == contents.files.end() || *now != file) return std::nullopt;
    auto found = archives_.find(file.inode);
    return found == archives_.end() ? ArchiveContents{} : found->second;
  }

  std::optional<std::string> sha256(const std::string& folder, const FolderFile& file) override {
    std::lock_guard guard(mutex_);
    ++sumReads_[file.name];
    const FolderContents& contents = folders_.at(folder);
    auto now = std::ranges::find(contents.files, file.name, &FolderFile::name);
    if (now == contents.files.end() || *now != file) return std::nullopt;
    auto sum = sums_.find(file.inode);
    return sum == sums_.end() ? std::nullopt : std::optional<std::string>(sum->second);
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
  static constexpr std::uint64_t memoryDevice = 7;
  std::map<std::string, int> failures_;
  std::map<std::uint64_t, std::string> sums_;  // by inode
  std::map<std::string, int> sumReads_;
  std::map<std::uint64_t, ArchiveContents> archives_;  // by inode
  std::map<std::string, int> archiveReads_;
  std::uint64_t lastInode_ = 0;
  int reads_ = 0;
};

}  // namespace dirlume
