/*
 * Appends bytes to a SpillStore and copies ranges back through an OutputWriter, expecting the same
 * bytes whether they stayed in memory or moved to a file. The last test takes away the temporary
 * folder, and the store must then carry on in memory.
 */
#include "system/spill_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/memory_streams.h"

namespace dirlume {
namespace {

// TMPDIR set for one test and put back after it.
class TemporaryFolderVariable {
 public:
  explicit TemporaryFolderVariable(const char* value) {
    // The old value is copied first, as setenv may invalidate the pointer from getenv.
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", value, 1);
  }
  ~TemporaryFolderVariable() {
    if (old_) ::setenv("TMPDIR", old_->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> old_;
};

std::string copied(const SpillStore& store, std::size_t start, std::size_t end) {
  SinkRecord record;
  OutputWriter out(std::make_unique<MemorySink>(record));
  store.copyTo(out, start, end);
  out.close();
  return record.bytes;
}

TEST(SpillStoreTest, GivesBackEveryRangeAsAppendedInMemoryAndInItsFile) {
  std::string all;
  // Every seventh letter is followed by a NUL and a newline, giving 20000 + 2 * 2858 = 25716
  // bytes.
  for (int i = 0; i < 20000; ++i) all += static_cast<char>('a' + i % 26) + std::string(i % 7 == 0 ? "\0\n" : "", i % 7 == 0 ? 2 : 0);
  struct Case {
    const char* label;
    std::size_t memoryLimit;
    bool inFile;
  };
  for (const Case& c : std::vector<Case>{{"few bytes stay in memory", 1 << 20, false},
                                         {"a file from the first byte", 0, true},
                                         {"moved to its file part way", 5000, true}}) {
    SCOPED_TRACE(c.label);
    SpillStore store(c.memoryLimit);
    for (std::size_t at = 0; at < all.size(); at += 777) store.append(all.data() + at, std::min<std::size_t>(777, all.size() - at));
    EXPECT_EQ(store.inFile(), c.inFile);
    ASSERT_EQ(store.size(), all.size());
    // The range 4990 to 5010 straddles the 5000-byte memory limit of the third case.
    for (const auto& [start, end] : std::vector<std::pair<std::size_t, std::size_t>>{
             {0, all.size()}, {0, 0}, {4990, 5010}, {123, 70000 < all.size() ? 70000 : all.size()}, {all.size() - 1, all.size()}}) {
      EXPECT_EQ(copied(store, start, end), all.substr(start, end - start)) << start << ".." << end;
    }
  }
}

TEST(SpillStoreTest, StaysInMemoryWhereNoTemporaryFileCanBeMade) {
  const TemporaryFolderVariable folder("/nonexistent/dirlume-spill");
  // The first append already exceeds the limit of 4, and the second must still follow it in order.
  SpillStore store(4);
  store.append("0123456789", 10);
  store.append("abc", 3);
  EXPECT_FALSE(store.inFile());
  EXPECT_EQ(copied(store, 2, 12), "23456789ab");
}

}  // namespace
}  // namespace dirlume
