// An in-memory file system for a run, made of the in-memory streams, able
// to fail with a chosen error number at a chosen point.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "files/file_system.h"
#include "support/memory_streams.h"

namespace dirlume {

// A file system of named contents. A page becomes visible in `files` only
// when its sink is committed; `pages` shows what the latest sink created for
// each name received, committed or not. The file system must outlive the
// sinks it creates.
class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, SinkRecord> pages;
  std::size_t listingChunkSize = wholeContent;

  // createOutput and openListing of `name` raise `errorNumber`.
  void failOpening(const std::string& name, int errorNumber) { openingFailures_[name] = errorNumber; }
  void failWriting(const std::string& name, InjectedFailure failure) { sinkFailures_[name].writing = failure; }
  void failCommitting(const std::string& name, int errorNumber) { sinkFailures_[name].committing = errorNumber; }
  void failReading(const std::string& name, InjectedFailure failure) { readingFailures_[name] = failure; }

  std::unique_ptr<ByteSink> createOutput(const std::string& name) override {
    raiseOpeningFailure(name);
    SinkRecord& record = pages[name];
    record = SinkRecord{};
    SinkFailures failures;
    if (auto failing = sinkFailures_.find(name); failing != sinkFailures_.end()) failures = failing->second;
    return std::make_unique<MemorySink>(record, failures, [this, name, &record] { files[name] = record.bytes; });
  }

  // Raises 53 for a name not in `files`, and 75 for a page still being written.
  std::unique_ptr<ByteSource> openListing(const std::string& name) override {
    raiseOpeningFailure(name);
    if (auto page = pages.find(name); page != pages.end() && page->second.open && !page->second.committed) {
      raiseError(pathFileAccessError);
    }
    auto file = files.find(name);
    if (file == files.end()) raiseError(fileNotFound);
    std::optional<InjectedFailure> failure;
    if (auto failing = readingFailures_.find(name); failing != readingFailures_.end()) failure = failing->second;
    return std::make_unique<MemorySource>(file->second, listingChunkSize, failure);
  }

 private:
  void raiseOpeningFailure(const std::string& name) const {
    if (auto failing = openingFailures_.find(name); failing != openingFailures_.end()) raiseError(failing->second);
  }

  std::map<std::string, int> openingFailures_;
  std::map<std::string, SinkFailures> sinkFailures_;
  std::map<std::string, InjectedFailure> readingFailures_;
};

}  // namespace dirlume
