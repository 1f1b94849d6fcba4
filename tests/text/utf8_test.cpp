/*
 * Checks UTF-8 decoding at two levels, then the search for characters a page may not hold. Whole
 * sequences go through a length check and one character is fed in byte by byte. The last test runs
 * entire strings through the search, which reports the first forbidden code point or nullopt.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/page_characters.h"

namespace dirlume {
namespace {

TEST(Utf8, ValidSequencesAndEveryKindOfInvalidOne) {
  // Each row pairs bytes with the expected sequence length; 0 stands for both invalid and empty
  // input.
  const std::pair<std::string, std::size_t> cases[] = {
      {"A", 1},
      {"\xC3\xA9", 2},              // é
      {"\xE2\x98\xBA", 3},          // ☺
      {"\xF0\x9F\x98\x80", 4},      // an emoji
      {"\xF4\x8F\xBF\xBF", 4},      // U+10FFFF, the last character
      {"\x80", 0},                  // a continuation byte alone
      {"\xC0\xAF", 0},              // overlong
      {"\xE0\x80\xAF", 0},          // overlong
      {"\xED\xA0\x80", 0},          // a surrogate
      {"\xF4\x90\x80\x80", 0},      // beyond U+10FFFF
      {"\xF5\x80\x80\x80", 0},      // no lead byte
      {"\xE2\x98", 0},              // cut short
      {"\xE2\x41\x42", 0},          // a byte that is no continuation
      {"", 0},
  };
  for (const auto& [text, length] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(validUtf8Length(text), length);
  }
}

TEST(Utf8, ACharacterTakenByteByByte) {
  Utf8Character smiley(0xE2);
  EXPECT_TRUE(smiley.wantsMore());
  EXPECT_EQ(smiley.value(), std::nullopt);
  // A refused byte must leave the partial character intact: the two bytes after it still complete
  // the character.
  EXPECT_FALSE(smiley.take('A')) << "no continuation byte";
  EXPECT_TRUE(smiley.take(0x98));
  EXPECT_TRUE(smiley.take(0xBA));
  EXPECT_FALSE(smiley.wantsMore());
  // The payload bits are 0x2, 0x18 and 0x3A, so 0x2000 + 0x600 + 0x3A gives 0x263A.
  EXPECT_EQ(smiley.value(), std::optional<char32_t>(0x263A));
  EXPECT_FALSE(smiley.take(0x80)) << "nothing more belongs to it";
}

}  // namespace
}  // namespace dirlume

namespace dirlume {
namespace {

TEST(PageCharacters, TheControlsAndNoncharactersAreForbiddenAndNothingElse) {
  // The NUL row passes its length explicitly, since a plain literal would end at the NUL. C2 85
  // decodes to the control U+0085, while a bare 85 is no character and so isn't reported.
  const std::vector<std::pair<std::string, std::optional<char32_t>>> cases = {
      {"plain text", std::nullopt},
      {"tab\tline\nreturn\r", std::nullopt},
      {"caf\xC3\xA9 \xE2\x80\x93 \xEF\xBF\xBD \xF0\x9F\x98\x80", std::nullopt},
      {"\xEF\xBF\xBC \xEF\xB7\x8F \xEF\xB7\xB0", std::nullopt},  // U+FFFC, U+FDCF, U+FDF0: beside the runs
      {std::string("a\0b", 3), U'\x0000'},
      {"a\x01", U'\x0001'},
      {"a\x1F", U'\x001F'},
      {"a\x7F", U'\x007F'},
      {"a\xC2\x80", U'\x0080'},
      {"a\xC2\x85", U'\x0085'},
      {"a\xC2\x9F", U'\x009F'},
      {"a\xEF\xB7\x90", U'\xFDD0'},
      {"a\xEF\xB7\xAF", U'\xFDEF'},
      {"a\xEF\xBF\xBE", U'\xFFFE'},
      {"a\xEF\xBF\xBF", U'\xFFFF'},
      {"a\xF0\x9F\xBF\xBE", U'\x1FFFE'},
      {"a\xF4\x8F\xBF\xBF", U'\x10FFFF'},
      {"a\x85 \x9F", std::nullopt},  // bytes of no sequence: code page 437 letters
  };
  for (const auto& [text, forbidden] : cases) EXPECT_EQ(firstForbiddenCharacter(text), forbidden) << text;
  // Small values are padded to four hex digits, as 0x85 shows.
  EXPECT_EQ(characterName(U'\xFFFF'), "U+FFFF");
  EXPECT_EQ(characterName(U'\x0085'), "U+0085");
}

}  // namespace
}  // namespace dirlume
