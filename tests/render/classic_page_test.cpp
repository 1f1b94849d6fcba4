/*
 * Converts listings held in memory to the rows of a classic page and compares the whole output
 * byte for byte. The convert helpers send a listing through a ListingReader and convertListing
 * into a recording sink, and hand back the bytes together with the error code. Expected pages are
 * put together from row() and plain continuation text. The conversion tables run with tiny reads
 * and with one large read, because the result must not depend on where a read happens to end.
 */
#include "render/classic/classic_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "errors/run_error.h"
#include "support/memory_streams.h"
#include "support/raised_error.h"

namespace dirlume {
namespace {

using namespace std::string_literals;

struct Conversion {
  std::string page;  // every byte written, including those before a failure
  // Stays 0 when the conversion raises nothing; otherwise the code of the raised error, such as
  // inputPastEnd.
  int error = 0;
};

Conversion convert(std::unique_ptr<ByteSource> source, float headerLinesToSkip, std::string fileLinkPrefix = "files/") {
  PageSettings answers;
  answers.headerLinesToSkip = headerLinesToSkip;
  answers.fileLinkPrefix = std::move(fileLinkPrefix);
  // Declared before the writer whose sink fills it, so it is destroyed after the writer.
  SinkRecord record;
  Conversion result;
  OutputWriter page(std::make_unique<MemorySink>(record));
  ListingReader listing(std::move(source));
  // errorOf turns a raised error into its code, so control comes back here after a failure too and
  // the page can still be closed and inspected.
  result.error = errorOf([&] { convertListing(answers, listing, page); });
  // Closed before the bytes are taken, so that the record is complete when it is copied into the
  // result.
  page.close();
  result.page = record.bytes;
  return result;
}

// Small reads, so that lines and line ends are cut across reads throughout;
// or the listing in one read, so that its lines stand whole in the reader's
// buffer.
enum class Reads { small, whole };

Conversion convert(std::string listing, float headerLinesToSkip, std::string fileLinkPrefix = "files/",
                   Reads reads = Reads::small) {
  // Worked out in a statement of its own because the next one moves the listing away. The extra
  // byte keeps the read size above zero for an empty listing and larger than the text for any
  // other.
  const std::size_t readSize = reads == Reads::small ? 3 : listing.size() + 1;
  return convert(std::make_unique<MemorySource>(std::move(listing), readSize), headerLinesToSkip,
                 std::move(fileLinkPrefix));
}

// Builds the expected text up to and including the description, with no end tags after it. A test
// can therefore append continuation text or another row with a plain +. The arguments go in as
// they are, so callers pass the name in lower case and the size with its leading blanks.
std::string row(const std::string& address, const std::string& name, const std::string& size, const std::string& date,
                const std::string& description) {
  return "<TR><TD ALIGN=LEFT VALIGN=TOP><a href=\"" + address + "\">" + name + "</TD><TD ALIGN=RIGHT VALIGN=TOP>" +
         size + "</TD><TD ALIGN=MIDDLE VALIGN=TOP>" + date + "</TD><TD>" + description;
}

// A line of every column: the name padded to its 12 columns, `gap` in
// each column between the fields, a size and a date of 8 bytes each.
std::string wholeLine(std::string name, const std::string& size, const std::string& date,
                      const std::string& description, char gap = ' ') {
  // Pads a short name with blanks and would cut a longer one to 12 bytes, so the later columns
  // always start at the same place.
  name.resize(12, ' ');
  return name + gap + size + gap + gap + date + gap + description + "\r\n";
}

//                           1         2         3
//                  123456789012345678901234567890123
const std::string abcLine = "ABC.ZIP           812  01-15-96 A <tiny> tool";
// 32 blanks and then the text, so the name, size and date columns are all blank and the text
// starts in column 33. That is what makes it a continuation line.
const std::string docsLine = "                                with docs";
const std::string oneLine = "ONE.TXT            10  02-01-96 first";
const std::string twoLine = "TWO.TXT           200  02-02-96 second";
// The size keeps the blanks of its 8-byte column, as in "      10", while the name loses its
// padding and its capitals.
const std::string oneRow = row("files/one.txt", "one.txt", "      10", "02-01-96", "first");
const std::string twoRow = row("files/two.txt", "two.txt", "     200", "02-02-96", "second");

TEST(ConvertListingTest, TurnsLinesIntoRowsAndContinuationText) {
  // The prefix comes last and has a default, so a case names it just where the address depends on
  // it.
  struct Case {
    const char* label;
    std::string listing;
    std::string expected;
    std::string fileLinkPrefix = "files/";
  };
  const std::vector<Case> cases = {
      {"the example row byte for byte", abcLine + "\r\n" + docsLine + "\r\n",
       "<TR><TD ALIGN=LEFT VALIGN=TOP>"
       "<a href=\"files/abc.zip\">abc.zip"
       "</TD><TD ALIGN=RIGHT VALIGN=TOP>"
       "     812"
       "</TD><TD ALIGN=MIDDLE VALIGN=TOP>"
       "01-15-96"
       "</TD><TD>"
       "A (tiny) tool"
       "with docs"},
      {"the prefix and the name joined with nothing between", oneLine,
       row("http://bbs/x?f=one.txt", "one.txt", "      10", "02-01-96", "first"), "http://bbs/x?f="},
      {"two file lines in a row", oneLine + "\r\n" + twoLine + "\r\n", oneRow + twoRow},
      {"a continuation line first", docsLine + "\r\n" + oneLine, "with docs" + oneRow},
      {"continuation lines join with nothing between", oneLine + "\r\n" + docsLine + "\r\n" + docsLine + "\r\n",
       oneRow + "with docs" + "with docs"},
      {"empty and short blank lines write nothing", "\r\n" + oneLine + "\r\n\r\n      \r\n" + twoLine + "\r\n",
       oneRow + twoRow},
      {"the last line without a line end", oneLine + "\r\n" + twoLine, oneRow + twoRow},
      {"LF alone ends lines", oneLine + "\n" + docsLine + "\n" + twoLine + "\n", oneRow + "with docs" + twoRow},
      {"nothing after Ctrl-Z", oneLine + "\r\n\x1a" + twoLine + "\r\n", oneRow},
      {"an empty listing", "", ""},
      {"a name of fewer than 14 bytes", "SHORT.TXT\r\n", row("files/short.txt", "short.txt", "", "", "")},
      {"a double quote in the name", "\"Q\".ZIP\r\n", row("files/%22q%22.zip", "\"q\".zip", "", "", "")},
      // A name that the prefix leaves at the start of the address never
      // reads as a scheme or a character reference; after a "/" it is a
      // name as it stands.
      {"a name that would begin with a scheme", "JAVASCRIPT:1\r\n",
       row("javascript%3A1", "javascript:1", "", "", ""), ""},
      {"a name that would hold a reference", "A&COLON;B\r\n", row("dla%26colon;b", "a&colon;b", "", "", ""), "dl"},
      {"a colon after the prefix's folder", "A:B.ZIP\r\n", row("files/a:b.zip", "a:b.zip", "", "", "")},
      {"angle brackets in every field", "<A>.ZIP         <1>    <1-2-96> <b>\r\n",
       row("files/(a).zip", "(a).zip", "   (1)  ", "(1-2-96)", "(b)")},
      // Lines with every column whole, the size and date columns filled to
      // their last byte.
      {"a whole line's every field cut and replaced", wholeLine(" <Ab>\"C\".Z", "<12345>y", "<1-2-96>", "<b>"),
       row("files/(ab)%22c%22.z", "(ab)\"c\".z", "(12345)y", "(1-2-96)", "(b)")},
      {"a whole line's scheme marks", wholeLine("JS:A&B.ZIP", "      10", "02-01-96", "x"),
       row("js%3Aa%26b.zip", "js:a&b.zip", "      10", "02-01-96", "x"), ""},
      {"a whole line's scheme marks after a folder", wholeLine("JS:A&B.ZIP", "      10", "02-01-96", "x"),
       row("files/js:a&b.zip", "js:a&b.zip", "      10", "02-01-96", "x")},
      {"letters above 127 and a tab in a whole line", wholeLine("\x8e" "B\tC.ZIP", "      10", "02-01-96", "\x8e\t"),
       row("files/\x8e" "b\tc.zip", "\x8e" "b\tc.zip", "      10", "02-01-96", "\x8e\t")},
      {"a whole line with nothing after the date", wholeLine("ONE.TXT", "      10", "02-01-96", ""),
       row("files/one.txt", "one.txt", "      10", "02-01-96", "")},
      {"a whole line of a name filling its columns", wholeLine("ABCDEFGH.ZIP", "      10", "02-01-96", "x", 'X'),
       row("files/abcdefgh.zip", "abcdefgh.zip", "      10", "02-01-96", "x")},
      {"a whole line of a blank name", wholeLine("", "      10", "02-01-96", "<x>"), "(x)"},
  };
  for (const Case& c : cases) {
    // Both read sizes must give the same page. With reads of 3 bytes a CR and its LF can arrive
    // separately, and no field of 8 bytes arrives in one piece.
    for (const Reads reads : {Reads::small, Reads::whole}) {
      Conversion result = convert(c.listing, 0, c.fileLinkPrefix, reads);
      EXPECT_EQ(result.error, 0) << c.label;
      EXPECT_EQ(result.page, c.expected) << c.label << (reads == Reads::whole ? ", read whole" : "");
    }
  }
}

TEST(ConvertListingTest, ReplacesTheAngleBracketsOfDescriptionsOfEveryLength) {
  // Lengths around the blocks of eight and sixteen bytes the text is copied in.
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string description;
    // Repeats the four bytes "<a>b", so brackets fall on changing positions as the length grows.
    // Length 6 gives "<a>b<a", which must be shown as "(a)b(a".
    for (std::size_t at = 0; at < length; ++at) description += "<a>b"[at % 4];
    std::string shown = description;
    std::replace(shown.begin(), shown.end(), '<', '(');
    std::replace(shown.begin(), shown.end(), '>', ')');
    // The first 32 bytes of each sample line are its columns before the description. The same
    // description is thus tried once in a file line and once in a continuation line, the latter
    // ending the listing without a line end. At length 0 the second line is 32 blanks and must
    // write nothing.
    const std::string listing = oneLine.substr(0, 32) + description + "\r\n" + docsLine.substr(0, 32) + description;
    for (const Reads reads : {Reads::small, Reads::whole}) {
      const Conversion result = convert(listing, 0, "files/", reads);
      EXPECT_EQ(result.page, row("files/one.txt", "one.txt", "      10", "02-01-96", shown) + shown)
          << "length " << length;
    }
  }
}

TEST(ConvertListingTest, SkipsHeaderLinesWithASinglePrecisionCounter) {
  // Header lines that would show as rows if they were not skipped.
  const std::string listing = "HEAD1\r\nHEAD2\r\nHEAD3\r\n" + oneLine + "\r\n" + twoLine + "\r\n";
  const std::string head3 = row("files/head3", "head3", "", "", "");
  struct Case {
    float skip;
    std::string expected;
    int error;
  };
  // The listing has five lines. Zero, a negative number and 0.5 skip none, and 2.5 skips two, so a
  // fraction never costs another line. Skipping all 5 leaves an empty page without an error, while
  // asking for a sixth line runs past the end and raises inputPastEnd.
  const std::vector<Case> cases = {
      {0, row("files/head1", "head1", "", "", "") + row("files/head2", "head2", "", "", "") + head3 + oneRow + twoRow, 0},
      {-1, row("files/head1", "head1", "", "", "") + row("files/head2", "head2", "", "", "") + head3 + oneRow + twoRow, 0},
      {0.5f, row("files/head1", "head1", "", "", "") + row("files/head2", "head2", "", "", "") + head3 + oneRow + twoRow, 0},
      {2.5f, head3 + oneRow + twoRow, 0},
      {3, oneRow + twoRow, 0},
      {5, "", 0},
      {6, "", inputPastEnd},
      {1e30f, "", inputPastEnd},
  };
  for (const Case& c : cases) {
    Conversion result = convert(listing, c.skip);
    EXPECT_EQ(result.error, c.error) << "skip " << c.skip;
    EXPECT_EQ(result.page, c.expected) << "skip " << c.skip;
  }
}

// `count` empty lines, then `tail`.
class EmptyLinesThen : public ByteSource {
 public:
  EmptyLinesThen(std::size_t count, std::string tail) : remaining_(count), tail_(std::move(tail)) {}
  // Makes the empty lines on the fly, so that a listing of over 16 million lines needs no memory
  // of its own. One call returns either line ends or bytes of the tail, never both, and may return
  // fewer bytes than asked for. Once the tail is used up it returns 0, the end of the data.
  std::size_t read(char* buffer, std::size_t size) override {
    if (remaining_ > 0) {
      std::size_t count = std::min(size, remaining_);
      std::memset(buffer, '\n', count);
      remaining_ -= count;
      return count;
    }
    std::size_t count = std::min(size, tail_.size() - tailPosition_);
    std::memcpy(buffer, tail_.data() + tailPosition_, count);
    tailPosition_ += count;
    return count;
  }

 private:
  std::size_t remaining_;
  std::string tail_;
  std::size_t tailPosition_ = 0;
};

TEST(ConvertListingTest, CounterStopsGrowingAt16777216) {
  // This is 2^24 - 1. A float holds whole numbers exactly up to 2^24 = 16,777,216; adding 1 to
  // that rounds back to 16,777,216, so a counter kept in a float cannot pass it.
  constexpr std::size_t lastExact = 16'777'215;
  // The skip count equals the number of empty lines, so the row after them must be the first line
  // converted.
  Conversion exact = convert(std::make_unique<EmptyLinesThen>(lastExact, oneLine + "\r\n"), lastExact);
  EXPECT_EQ(exact.error, 0);
  EXPECT_EQ(exact.page, oneRow);

  // The counter reaches 16,777,216 and stays there, so the row is skipped too.
  Conversion stuck =
      convert(std::make_unique<EmptyLinesThen>(lastExact + 1, oneLine + "\r\n" + twoLine + "\r\n"), lastExact + 1);
  EXPECT_EQ(stuck.error, inputPastEnd);
  EXPECT_EQ(stuck.page, "");
}

TEST(ConvertListingTest, KeepsTheRowsWrittenBeforeAReadFailure) {
  const std::string listing = oneLine + "\r\n" + twoLine + "\r\n";
  // The first line is 37 bytes and its line end brings it to 39, so a failure set at byte 37 + 10
  // = 47 falls inside the second line. The finished first row must be kept, and nothing of the
  // line that was cut off may be written.
  Conversion result = convert(
      std::make_unique<MemorySource>(listing, 8, InjectedFailure{oneLine.size() + 10, deviceIoError}), 0);
  EXPECT_EQ(result.error, deviceIoError);
  EXPECT_EQ(result.page, oneRow);
}

}  // namespace
}  // namespace dirlume
