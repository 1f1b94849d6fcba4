/*
 * Checks how one listing line is cut into name, size, date and description by fixed column
 * positions, and how angle brackets become round ones. The split lines are mostly built by
 * layoutLine and then shortened where a column should be missing or cut. Bracket replacement is
 * tested through the split and also by itself, at each position of short and longer texts.
 */
#include "render/classic/listing_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dirlume {
namespace {

using namespace std::string_literals;

// A line in the listing layout: the name in columns 1 to 12, the size in 14
// to 21, the date in 24 to 31 and the description from 33 on, with `gap` in
// the unused columns.
std::string layoutLine(std::string name, std::string size, std::string date, std::string description,
                       char gap = ' ') {
  // Each column is padded or cut to its exact width, so the description always begins at byte 32,
  // counted from 0, even when the fields before it are empty.
  name.resize(12, ' ');
  size.resize(8, ' ');
  date.resize(8, ' ');
  return name + gap + size + gap + gap + date + gap + description;
}

TEST(SplitListingLineTest, CutsTheColumnsOfTheLayout) {
  struct Case {
    const char* label;
    std::string line;
    ListingEntry expected;
  };
  // The name loses the blanks around it, but size and date keep theirs: a continuation line gives
  // an empty name and two fields of 8 blanks. A short line gives what is there. At 16 bytes, 13 go
  // to the name column and its gap, leaving "123" of the size; at 26 bytes the date, starting at
  // byte 23, has just "01-".
  const std::vector<Case> cases = {
      {"full layout", layoutLine("ABC.ZIP", "     812", "01-15-96", "A <tiny> tool  "),
       {"abc.zip", "     812", "01-15-96", "A (tiny) tool  "}},
      {"name only", "README", {"readme", "", "", ""}},
      {"13 bytes", "FILE.TXT     ", {"file.txt", "", "", ""}},
      {"size cut short", layoutLine("FILE.TXT", "123", "", "").substr(0, 16), {"file.txt", "123", "", ""}},
      {"date cut short", layoutLine("FILE.TXT", "     100", "01-15-96", "").substr(0, 26),
       {"file.txt", "     100", "01-", ""}},
      {"exactly 32 bytes", layoutLine("FILE.TXT", "     100", "01-15-96", ""),
       {"file.txt", "     100", "01-15-96", ""}},
      {"unused columns are never taken", layoutLine("ABCDEFGHIJKL", "12345678", "87654321", "rest", 'x'),
       {"abcdefghijkl", "12345678", "87654321", "rest"}},
      {"continuation line", layoutLine("", "", "", "with docs"), {"", "        ", "        ", "with docs"}},
      {"blank name, short line", "            ", {"", "", "", ""}},
      {"empty line", "", {"", "", "", ""}},
      {"a tab in the name column", "   \t        ", {"\t", "", "", ""}},
      {"spaces inside the name stay", " MY FILE.ZIP", {"my file.zip", "", "", ""}},
      {"letters above 127 keep their case", "\x8e" "BC\x90.ZiP", {"\x8e" "bc\x90.zip", "", "", ""}},
      {"angle brackets in every field", layoutLine("<A>.ZIP", "  <1>   ", "<1-2-96>", "<b>x</b>"),
       {"(a).zip", "  (1)   ", "(1-2-96)", "(b)x(/b)"}},
      {"a double quote in the name is kept", "\"Q\".ZIP", {"\"q\".zip", "", "", ""}},
      {"other bytes pass", layoutLine("A&B.ZIP", "\t\"'&   0", "\x01\x02 \xff\"&;!", "&amp;\x1b"),
       {"a&b.zip", "\t\"'&   0", "\x01\x02 \xff\"&;!", "&amp;\x1b"}},
  };
  for (const Case& c : cases) {
    // A named copy that stays alive until the last check on the entry, and leaves the text of the
    // case untouched.
    std::string line = c.line;
    const ListingEntry entry = splitListingLine(line);
    EXPECT_EQ(entry.name, c.expected.name) << c.label;
    EXPECT_EQ(entry.size, c.expected.size) << c.label;
    EXPECT_EQ(entry.date, c.expected.date) << c.label;
    EXPECT_EQ(entry.description, c.expected.description) << c.label;
  }
}

TEST(ReplaceAngleBracketsTest, ReplacesOnlyAngleBrackets) {
  // Round brackets already in the text, an ampersand, quotes and bytes above 127 must come through
  // unchanged.
  std::string text = "<<a>b>c &amp; \"q\" (x) \xae\xaf";
  replaceAngleBrackets(text);
  EXPECT_EQ(text, "((a)b)c &amp; \"q\" (x) \xae\xaf");
}

TEST(ReplaceAngleBracketsTest, ReachesEveryPositionOfTextsOfAnyLength) {
  for (std::size_t length = 1; length <= 50; ++length) {
    // The two brackets move towards each other from opposite ends and cross. In the middle of an
    // odd length they meet, as at position 2 of length 5, and the later write wins: '>' in the
    // text and ')' in the expected string, which is why both are filled in the same order.
    for (std::size_t at = 0; at < length; ++at) {
      std::string text(length, '=');
      text[at] = '<';
      text[length - 1 - at] = '>';
      std::string expected(length, '=');
      expected[at] = '(';
      expected[length - 1 - at] = ')';
      replaceAngleBrackets(text);
      EXPECT_EQ(text, expected) << "length " << length << ", position " << at;
    }
  }
}

}  // namespace
}  // namespace dirlume
