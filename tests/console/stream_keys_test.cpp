/*
 * Checks how a byte stream is turned into the keys a person at a terminal would have typed. The
 * cases feed bytes through StreamKeys, from memory or from a descriptor, and compare the keys up
 * to the error that marks the end of the input. One test runs the same characters through
 * decodeKey as well, so that piped and typed text cannot drift apart. Chunk sizes vary because a
 * character or a line end may be split between two reads.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/field_input.h"
#include "console/key_decoder.h"
#include "console/key_table.h"
#include "console/stream_keys.h"
#include "errors/run_error.h"
#include "support/memory_streams.h"
#include "support/raised_error.h"
#include "support/recording_display.h"
#include "support/scripted_keys.h"
#include "text/cp437.h"

namespace dirlume {
namespace {

using namespace std::string_literals;

// Every key up to the end of the input, which must raise 62.
std::vector<Key> keysUntilTheEnd(KeySource& keys) {
  std::vector<Key> read;
  for (;;) {
    // When readKey raises, push_back is not reached, so the list holds just the keys before the
    // end. An error other than the end fails the check but still leaves the loop.
    const int error = errorOf([&] { read.push_back(keys.readKey()); });
    if (error != 0) {
      EXPECT_EQ(error, inputPastEnd);
      return read;
    }
    EXPECT_FALSE(keys.keyWaiting());
  }
}

// Piped answers are read like typed ones: a UTF-8 character is its code
// page 437 code, one without a code is dropped whole, and any other byte is
// a code of its own.
TEST(StreamKeys, Utf8CharactersBecomeTheirCodePage437Codes) {
  struct Case {
    const char* what;
    std::string input;
    std::string typed;
  };
  // Bytes e2 96 91 become the single code b0, while c3 followed by ( is no valid pair and both
  // stay as codes. A literal is split before the b because a hex escape takes in every hex digit
  // that follows it.
  const std::vector<Case> cases = {
      {"two-byte characters", "caf\xc3\xa9 \xc3\x9c\xc3\xb1\n", "caf\x82 \x9a\xa4\r"},
      {"three-byte characters", "\xe2\x96\x91\xe2\x95\x94\xe2\x8c\x82\n", "\xb0\xc9\x7f\r"},
      {"a character without a code is dropped whole", "a\xe2\x80\x93" "b \xe2\x82\xac\xf0\x9f\x98\x80\n", "ab \r"},
      {"a broken sequence is codes", "\xc3(\xe2\x96\n", "\xc3(\xe2\x96\r"},
      {"an overlong form is codes", "\xc1\x81\xe0\x81\x81\n", "\xc1\x81\xe0\x81\x81\r"},
      {"a sequence cut by the end of the input", "x\xc3", "x\xc3\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 20}) {
      MemorySource input(c.input, chunk);
      StreamKeys keys(input);
      EXPECT_EQ(keysUntilTheEnd(keys), keysOf(c.typed)) << "read " << chunk << " bytes at a time";
    }
  }
}

// The bytes of a string as a terminal's keyboard would send them.
class StringBytes : public KeyBytes {
 public:
  explicit StringBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  int next(int) override {
    // Given-back bytes come first, the newest leading: after A and B are read, giving back B and
    // then A yields A and B again.
    if (!givenBack_.empty()) {
      const int byte = givenBack_.back();
      givenBack_.pop_back();
      return byte;
    }
    // The cast keeps byte ff at 255, apart from the -1 that means no byte.
    return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : -1;
  }
  void giveBack(std::uint8_t byte) override { givenBack_.push_back(byte); }
  // The decoder may give bytes back after the last one was taken, so the string and the returned
  // bytes must both be used up.
  bool done() const { return at_ == bytes_.size() && givenBack_.empty(); }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
  std::vector<std::uint8_t> givenBack_;
};

// Every character pasted at a terminal types what the same character piped
// types: every glyph of code page 437, and characters it has no code for.
TEST(StreamKeys, APipedCharacterTypesWhatTheSameCharacterTypedDoes) {
  std::vector<std::string> characters = {"\u2013", "\u20ac", "\U0001F600", "\u00a0", "\u0100", "\ufffd"};
  for (int code = 1; code < 256; ++code) {
    if (code == '\n' || code == '\r') continue;  // the ends of an answer, not characters of it
    characters.emplace_back(cp437Utf8(static_cast<std::uint8_t>(code)));
  }
  for (const std::string& character : characters) {
    SCOPED_TRACE(character);
    StringBytes terminal(character);
    std::vector<Key> typed;
    while (!terminal.done()) {
      const Key key = decodeKey(terminal);
      // Piped input drops control codes except Tab and the line ends, so the typed side is
      // filtered to match.
      if (key.kind == KeyKind::code && (typesCharacter(key.code) || key.code == tabCode)) typed.push_back(key);
    }
    MemorySource input(character + "\n");
    StreamKeys keys(input);
    std::vector<Key> piped = keysUntilTheEnd(keys);
    ASSERT_FALSE(piped.empty());
    piped.pop_back();  // the Enter of the line
    EXPECT_EQ(piped, typed);
  }
}

TEST(StreamKeys, LinesBecomeTypedCharactersAndEnter) {
  struct Case {
    const char* what;
    std::string input;
    std::string typed;  // the keys, Enter written as \r
  };
  // The s suffix keeps the text after the zero byte, which would otherwise end the string there.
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
    // Three bytes at a time, abc CR LF CR LF arrives as abc, then CR LF CR, then LF, so the second
    // line end is split between reads.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
      MemorySource input(c.input, chunk);
      StreamKeys keys(input);
      EXPECT_EQ(keysUntilTheEnd(keys), keysOf(c.typed)) << "read " << chunk << " bytes at a time";
    }
  }
}

TEST(StreamKeys, TheEndStaysTheEnd) {
  MemorySource input("a");
  StreamKeys keys(input);
  EXPECT_EQ(keys.readKey(), characterKey('a'));
  EXPECT_EQ(keys.readKey(), enterKey);
  EXPECT_EQ(errorOf([&] { keys.readKey(); }), inputPastEnd);
  EXPECT_EQ(errorOf([&] { keys.readKey(); }), inputPastEnd);
  EXPECT_EQ(input.readCount(), 2);  // the source is not asked again once it has ended
}

TEST(StreamKeys, ReadsThroughABuffer) {
  MemorySource input(std::string(10000, 'x') + "\n");
  StreamKeys keys(input);
  EXPECT_EQ(keysUntilTheEnd(keys).size(), 10001u);
  // One read has to report the end, so at most four carry the 10001 bytes, about 2500 each.
  EXPECT_LE(input.readCount(), 5);
}

TEST(StreamKeys, TypeaheadPauseAndDiscardChangeNothing) {
  MemorySource input("ab\ncd\n");
  StreamKeys keys(input);
  EXPECT_EQ(keys.readKey(), characterKey('a'));
  keys.discardTypeahead();
  keys.pause(std::chrono::milliseconds(1000000));  // would hang the test if it slept
  EXPECT_FALSE(keys.keyWaiting());
  EXPECT_EQ(keysUntilTheEnd(keys), keysOf("b\rcd\r"));
}

TEST(StreamKeys, ALongLineKeepsItsFirst255Characters) {
  std::string line;
  for (int i = 0; i < 300; ++i) line += static_cast<char>('a' + i % 26);
  MemorySource input(line + "\r\nnext\n");
  StreamKeys keys(input);
  RecordingDisplay display;
  Console console(display);
  console.clear();
  // The 45 characters beyond 255 must be read and dropped up to the Enter, or they would turn up
  // at the start of the next answer.
  EXPECT_EQ(readAnswer(console, keys, 4, 30), line.substr(0, 255));
  EXPECT_EQ(readAnswer(console, keys, 10, 30), "next");
}

TEST(DescriptorBytes, ReadsAPipeToItsEnd) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // Three bytes fit in the pipe, so the write does not wait for a reader. The writing end must be
  // closed before the keys are read, or the reader would wait for more instead of seeing the end.
  ASSERT_EQ(::write(ends[1], "hi\n", 3), 3);
  ::close(ends[1]);
  DescriptorBytes input(ends[0]);
  StreamKeys keys(input);
  EXPECT_EQ(keysUntilTheEnd(keys), keysOf("hi\r"));
  ::close(ends[0]);
}

TEST(DescriptorBytes, AReadErrorIs57) {
  // Reading from descriptor -1 fails, and that must not pass for the end of the input, which would
  // raise inputPastEnd.
  DescriptorBytes input(-1);
  StreamKeys keys(input);
  EXPECT_EQ(errorOf([&] { keys.readKey(); }), deviceIoError);
}

}  // namespace
}  // namespace dirlume
