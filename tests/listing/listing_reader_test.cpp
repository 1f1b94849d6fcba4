#include "listing/listing_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "errors/run_error.h"
#include "support/memory_streams.h"
#include "support/raised_error.h"

namespace dirlume {
namespace {

using namespace std::string_literals;

ListingReader readerOf(std::string content, std::size_t chunkSize = wholeContent) {
  return ListingReader(std::make_unique<MemorySource>(std::move(content), chunkSize));
}

// How the lines are taken: copied into a string, or as views.
enum class Taken { copied, viewed };

// Every line up to the end, then the check that nothing more can be read.
std::vector<std::string> allLines(ListingReader& reader, Taken taken = Taken::copied) {
  std::vector<std::string> lines;
  std::string line;
  while (!reader.atEnd()) {
    if (taken == Taken::viewed) {
      lines.emplace_back(reader.nextLine());
      continue;
    }
    reader.readLine(line);
    lines.push_back(line);
  }
  EXPECT_TRUE(reader.atEnd());
  EXPECT_EQ(errorOf([&] { reader.readLine(line); }), inputPastEnd) << "a line was read after the end";
  return lines;
}

TEST(ListingReaderTest, SplitsLinesByTheLineEndRules) {
  struct Case {
    const char* label;
    std::string content;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"CR alone", "one\rtwo\r", {"one", "two"}},
      {"LF alone", "one\ntwo\n", {"one", "two"}},
      {"mixed", "a\r\nb\rc\nd\n\re", {"a", "b", "c", "d", "", "e"}},
      {"CR CR LF is two line ends", "a\r\r\nb", {"a", "", "b"}},
      {"empty lines", "\r\n\n\r", {"", "", ""}},
      {"last line without a line end", "one\r\ntwo", {"one", "two"}},
      {"empty file", "", {}},
      {"Ctrl-Z with text after it ends a line", "one\r\ntw\x1ao\r\nthree", {"one", "tw", "o", "three"}},
      {"a run of Ctrl-Z and NUL is one line end", "a\x1a\x1a\0\x1a" "b"s, {"a", "b"}},
      {"Ctrl-Z at the very end ends the listing", "one\r\ntwo\x1a\x1a\0\x1a"s, {"one", "two"}},
      {"Ctrl-Z after the last line end", "one\r\n\x1a", {"one"}},
      {"Ctrl-Z right after a CR", "a\r\x1a\nb", {"a", "", "b"}},
      {"Ctrl-Z first is passed over", "\x1a" "abc\r\n", {"abc"}},
      {"a NUL before a Ctrl-Z makes a line", "a\r\n\0\x1a" "b"s, {"a", "", "b"}},
      {"NUL is dropped", "o\0ne\0\r\n\0two"s, {"one", "two"}},
      {"NUL after CR is read with the next line", "a\r\0\nb"s, {"a", "", "b"}},
      {"a NUL alone still makes a line", "a\r\n\0"s, {"a", ""}},
      {"control and high bytes are kept",
       "\t\x1b\x19\x01 abcdefgh\x80\x8a\x8d\x9a\xff ijklmnopq\x7f\r\n"s,
       {"\t\x1b\x19\x01 abcdefgh\x80\x8a\x8d\x9a\xff ijklmnopq\x7f"s}},
      {"NUL, LF and Ctrl-Z inside long runs", "abcdefghijk\0lmnopqrstuvw\nabcdefghijklmnopq\x1arest of the file"s,
       {"abcdefghijklmnopqrstuvw", "abcdefghijklmnopq", "rest of the file"}},
      {"long runs between line ends", std::string(40, 'x') + "\r\n" + std::string(17, 'y'),
       {std::string(40, 'x'), std::string(17, 'y')}},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, wholeContent}) {
      for (const Taken taken : {Taken::copied, Taken::viewed}) {
        ListingReader reader = readerOf(c.content, chunk);
        EXPECT_EQ(allLines(reader, taken), c.lines)
            << c.label << ", chunks of " << chunk << (taken == Taken::viewed ? ", viewed" : "");
      }
    }
  }
}

// The line's end is looked for a block of bytes at a time: an end, a TAB
// (no end) or a NUL in every place of the blocks, as views and as copies.
TEST(ListingReaderTest, FindsEachLineEndWhereverItStandsInABlock) {
  for (const std::string& end : {"\r\n"s, "\n"s, "\r"s, "\x1a"s}) {
    std::string content;
    std::vector<std::string> expected;
    // From 1: a Ctrl-Z at a line's start is passed over, no line end.
    for (std::size_t length = 1; length <= 70; ++length) {
      std::string line(length, 'a');
      if (length > 2) line[length / 2] = '\t';
      content += line;
      if (length % 5 == 4) content += '\0';
      content += end;
      expected.push_back(line);
    }
    content += "last";
    expected.emplace_back("last");
    for (const Taken taken : {Taken::viewed, Taken::copied}) {
      ListingReader reader = readerOf(content);
      EXPECT_EQ(allLines(reader, taken), expected) << static_cast<int>(end[0]);
    }
    // A view tells whether the line may hold a TAB: always when it holds
    // one; never for a line without one that stands whole in the buffer
    // and ends in CR or LF.
    ListingReader reader = readerOf(content);
    for (std::size_t length = 1; length <= 70; ++length) {
      const std::string_view line = reader.nextLine();
      ASSERT_EQ(line.size(), length);
      if (line.find('\t') != std::string_view::npos) {
        EXPECT_TRUE(reader.lineMayHoldTab()) << length;
      } else if (length % 5 != 4 && end != "\x1a") {
        EXPECT_FALSE(reader.lineMayHoldTab()) << length;
      }
    }
  }
}

TEST(ListingReaderTest, TellsTheLinesAfterTheFirstCtrlZ) {
  struct Case {
    const char* label;
    std::string content;
    std::vector<bool> afterMark;  // before each line
  };
  const std::vector<Case> cases = {
      {"none", "a\r\nb\r\n", {false, false}},
      {"in a line", "a\r\nb\x1a" "c\r\nd", {false, false, true, true}},
      {"at a line start", "a\r\n\x1a" "b\r\nc", {false, true, true}},
      {"first", "\x1a\x1a" "a", {true}},
      {"only at the end", "a\r\nb\x1a\x1a", {false, false}},
      {"a NUL line before it", "\0\x1a" "a"s, {false, true}},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, wholeContent}) {
      ListingReader reader = readerOf(c.content, chunk);
      std::vector<bool> afterMark;
      std::string line;
      while (!reader.atEnd()) {
        afterMark.push_back(reader.pastEndMark());
        reader.readLine(line);
      }
      EXPECT_EQ(afterMark, c.afterMark) << c.label << ", chunks of " << chunk;
    }
  }
}

TEST(ListingReaderTest, ReadsAcrossItsOwnBufferBoundary) {
  constexpr std::size_t size = ListingReader::bufferSize;
  // A CR as the last byte of the first buffer, its LF first in the next.
  const std::string first(32767, 'a');
  const std::string second(size - 1 - (first.size() + 2), 'b');
  // A line that begins 10 bytes before the end of the first buffer.
  const std::string z(size - 10 - (32766 + 2), 'z');
  const std::string y(32766, 'y');
  const std::string across = "0123456789abcdefghij";
  // A Ctrl-Z as the last byte of the first buffer, and one with only NULs
  // and Ctrl-Z's after it across the boundary.
  const std::string before(32767, 'p');
  const std::string marked(size - 1 - (before.size() + 1), 'm');
  for (const Taken taken : {Taken::copied, Taken::viewed}) {
    ListingReader crLf = readerOf(first + "\r\n" + second + "\r\ntail");
    EXPECT_EQ(allLines(crLf, taken), (std::vector<std::string>{first, second, "tail"}));
    ListingReader spanning = readerOf(z + "\n" + y + "\r" + across + "\r\n");
    EXPECT_EQ(allLines(spanning, taken), (std::vector<std::string>{z, y, across}));
    ListingReader markAtEdge = readerOf(before + "\n" + marked + "\x1a" "after\r\nlast");
    EXPECT_EQ(allLines(markAtEdge, taken), (std::vector<std::string>{before, marked, "after", "last"}));
    ListingReader endAcross = readerOf(before + "\n" + marked + "\x1a" + std::string(10, '\0') + "\x1a");
    EXPECT_EQ(allLines(endAcross, taken), (std::vector<std::string>{before, marked}));
  }
}

TEST(ListingReaderTest, LimitsALineTo32767Bytes) {
  struct Case {
    const char* label;
    std::string content;
    int error;
  };
  const std::vector<Case> cases = {
      {"32,767 bytes", std::string(32767, 'x') + "\r\n", 0},
      {"32,767 bytes and NULs", std::string(32767, 'x') + "\0\0"s, 0},
      {"32,768 bytes", std::string(32768, 'x') + "\r\n", illegalFunctionCall},
      {"32,768 bytes without a line end", std::string(32768, 'x'), illegalFunctionCall},
  };
  for (const Case& c : cases) {
    ListingReader reader = readerOf(c.content, 1000);
    std::string line;
    const int error = errorOf([&] { reader.readLine(line); });
    EXPECT_EQ(error, c.error) << c.label;
    if (error == 0) {
      EXPECT_EQ(line, std::string(32767, 'x')) << c.label;
    }
  }
}

TEST(ListingReaderTest, ReadFailurePropagates) {
  ListingReader reader(std::make_unique<MemorySource>("abc\r\ndef\r\n", wholeContent, InjectedFailure{6, deviceIoError}));
  std::string line;
  reader.readLine(line);
  EXPECT_EQ(line, "abc");
  EXPECT_EQ(errorOf([&] { reader.readLine(line); }), deviceIoError) << "the read failure was swallowed";
}

}  // namespace
}  // namespace dirlume
