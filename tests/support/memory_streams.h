// In-memory byte streams: a listing source and an output sink, each able to
// fail with a chosen error number at a chosen point.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "system/byte_stream.h"
#include "errors/run_error.h"

namespace dirlume {

inline constexpr std::size_t wholeContent = std::numeric_limits<std::size_t>::max();

// The error `errorNumber`, raised once `afterBytes` bytes have gone through.
struct InjectedFailure {
  std::size_t afterBytes = 0;
  int errorNumber = 0;
};

// Everything `source` gives until it reports the end, read `chunk` bytes at
// a time.
inline std::string readAll(ByteSource& source, std::size_t chunk = 64) {
  std::string bytes;
  std::string buffer(chunk, '\0');
  while (std::size_t count = source.read(buffer.data(), buffer.size())) bytes.append(buffer, 0, count);
  return bytes;
}

// Delivers `content` in reads of at most `chunkSize` bytes. With a failure,
// the first read that starts at byte `afterBytes` raises its error.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string content, std::size_t chunkSize = wholeContent,
                        std::optional<InjectedFailure> failure = std::nullopt)
      : content_(std::move(content)), chunkSize_(chunkSize), failure_(failure) {}

  std::size_t read(char* buffer, std::size_t size) override {
    ++readCount_;
    std::size_t limit = content_.size();
    if (failure_) {
      if (position_ >= failure_->afterBytes) raiseError(failure_->errorNumber);
      limit = std::min(limit, failure_->afterBytes);
    }
    std::size_t count = std::min({size, chunkSize_, limit - position_});
    std::memcpy(buffer, content_.data() + position_, count);
    position_ += count;
    return count;
  }

  // How often read() has been called.
  int readCount() const { return readCount_; }

 private:
  std::string content_;
  std::size_t position_ = 0;
  std::size_t chunkSize_;
  std::optional<InjectedFailure> failure_;
  int readCount_ = 0;
};

// What a MemorySink received. It outlives the sink, so a test can still look
// at it after the code under test has let the sink go.
struct SinkRecord {
  std::string bytes;                    // every byte the sink accepted
  std::vector<std::size_t> writeSizes;  // the size asked for by each write call
  bool committed = false;
  bool open = true;  // false once the sink has been destroyed
};

struct SinkFailures {
  // Accepts `afterBytes` bytes in all, then raises (a disk that takes fewer bytes).
  std::optional<InjectedFailure> writing;
  std::optional<int> committing;  // commit() raises this number and commits nothing
};

class MemorySink : public ByteSink {
 public:
  // `onCommit` runs after a successful commit, with the record up to date.
  explicit MemorySink(SinkRecord& record, SinkFailures failures = {}, std::function<void()> onCommit = {})
      : record_(record), failures_(failures), onCommit_(std::move(onCommit)) {}
  ~MemorySink() override { record_.open = false; }
  MemorySink(const MemorySink&) = delete;
  MemorySink& operator=(const MemorySink&) = delete;

  void write(const char* data, std::size_t size) override {
    record_.writeSizes.push_back(size);
    if (failures_.writing) {
      std::size_t limit = failures_.writing->afterBytes;
      std::size_t room = limit - std::min(limit, record_.bytes.size());
      if (size > room) {
        record_.bytes.append(data, room);
        raiseError(failures_.writing->errorNumber);
      }
    }
    record_.bytes.append(data, size);
  }

  void commit() override {
    if (failures_.committing) raiseError(*failures_.committing);
    record_.committed = true;
    if (onCommit_) onCommit_();
  }

 private:
  SinkRecord& record_;
  SinkFailures failures_;
  std::function<void()> onCommit_;
};

}  // namespace dirlume
