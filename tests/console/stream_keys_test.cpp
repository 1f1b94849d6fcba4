#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/field_input.h"
#include "console/stream_keys.h"
#include "errors/run_error.h"
#include "support/recording_display.h"
#include "support/raised_error.h"

namespace dirlume {
namespace {

using namespace std::string_literals;

// Input held in memory, handed out at most `chunk` bytes per read.
class MemoryBytes : public ByteSource {
 public:
  explicit MemoryBytes(std::string data, std::size_t chunk = 1 << 20) : data_(std::move(data)), chunk_(chunk) {}

  std::size_t read(char* buffer, std::size_t size) override {
    ++readCount;
    std::size_t count = std::min({size, chunk_, data_.size() - offset_});
    std::memcpy(buffer, data_.data() + offset_, count);
    offset_ += count;
    return count;
  }

  int readCount = 0;

 private:
  std::string data_;
  std::size_t chunk_;
  std::size_t offset_ = 0;
};

// Every key up to the end of the input, which must raise 62.
std::vector<Key> keysUntilTheEnd(KeySource& keys) {
  std::vector<Key> read;
  for (;;) {
    try {
      read.push_back(keys.readKey());
    } catch (const RunError& error) {
      EXPECT_EQ(error.number(), inputPastEnd);
      return read;
    }
    EXPECT_FALSE(keys.keyWaiting());
  }
}

std::vector<Key> keysOfText(std::string_view text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(characterKey(static_cast<std::uint8_t>(c)));
  return keys;
}

const Key enter = characterKey(13);

TEST(StreamKeys, LinesBecomeTypedCharactersAndEnter) {
  struct Case {
    const char* what;
    std::string input;
    std::string typed;  // the keys, Enter written as \r
  };
  const std::vector<Case> cases = {
      {"LF lines", "abc\ndef\n", "abc\rdef\r"},
      {"CR LF lines", "abc\r\n\r\nx y\r\n", "abc\r\rx y\r"},
      {"a tab is the Tab key", "a\tb\n", "a\tb\r"},
      {"control bytes, DEL and 253 are dropped", "a\x01\x1b\x7f\xfd" "b\x00\r" "c\n"s, "abc\r"},
      {"bytes above 127 are typed as they are", "\x82\xb0\xfe\xff\n", "\x82\xb0\xfe\xff\r"},
      {"a last line without LF ends with Enter", "one\ntwo", "one\rtwo\r"},
      {"a lone CR inside a line is dropped", "a\rb\n", "ab\r"},
      {"nothing after the last LF is no line", "x\n\x1a", "x\r"},
      {"no input at all", "", ""},
      {"an empty line", "\n", "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
      MemoryBytes input(c.input, chunk);
      StreamKeys keys(input);
      EXPECT_EQ(keysUntilTheEnd(keys), keysOfText(c.typed)) << "read " << chunk << " bytes at a time";
    }
  }
}

TEST(StreamKeys, TheEndStaysTheEnd) {
  MemoryBytes input("a");
  StreamKeys keys(input);
  EXPECT_EQ(keys.readKey(), characterKey('a'));
  EXPECT_EQ(keys.readKey(), enter);
  EXPECT_EQ(errorOf([&] { keys.readKey(); }), inputPastEnd);
  EXPECT_EQ(errorOf([&] { keys.readKey(); }), inputPastEnd);
  EXPECT_EQ(input.readCount, 2);  // the source is not asked again once it has ended
}

TEST(StreamKeys, ReadsThroughABuffer) {
  MemoryBytes input(std::string(10000, 'x') + "\n");
  StreamKeys keys(input);
  EXPECT_EQ(keysUntilTheEnd(keys).size(), 10001u);
  EXPECT_LE(input.readCount, 5);
}

TEST(StreamKeys, TypeaheadPauseAndDiscardChangeNothing) {
  MemoryBytes input("ab\ncd\n");
  StreamKeys keys(input);
  EXPECT_EQ(keys.readKey(), characterKey('a'));
  keys.discardTypeahead();
  keys.pause(std::chrono::milliseconds(1000000));  // would hang the test if it slept
  EXPECT_FALSE(keys.keyWaiting());
  EXPECT_EQ(keysUntilTheEnd(keys), keysOfText("b\rcd\r"));
}

TEST(StreamKeys, ALongLineKeepsItsFirst255Characters) {
  std::string line;
  for (int i = 0; i < 300; ++i) line += static_cast<char>('a' + i % 26);
  MemoryBytes input(line + "\r\nnext\n");
  StreamKeys keys(input);
  RecordingDisplay display;
  Console console(display);
  console.clear();
  EXPECT_EQ(readAnswer(console, keys, 4, 30), line.substr(0, 255));
  EXPECT_EQ(readAnswer(console, keys, 10, 30), "next");
}

TEST(DescriptorBytes, ReadsAPipeToItsEnd) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "hi\n", 3), 3);
  ::close(ends[1]);
  DescriptorBytes input(ends[0]);
  StreamKeys keys(input);
  EXPECT_EQ(keysUntilTheEnd(keys), keysOfText("hi\r"));
  ::close(ends[0]);
}

TEST(DescriptorBytes, AReadErrorIs57) {
  DescriptorBytes input(-1);
  StreamKeys keys(input);
  EXPECT_EQ(errorOf([&] { keys.readKey(); }), deviceIoError);
}

}  // namespace
}  // namespace dirlume
