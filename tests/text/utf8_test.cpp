#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace dirlume {
namespace {

TEST(Utf8, ValidSequencesAndEveryKindOfInvalidOne) {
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
  EXPECT_FALSE(smiley.take('A')) << "no continuation byte";
  EXPECT_TRUE(smiley.take(0x98));
  EXPECT_TRUE(smiley.take(0xBA));
  EXPECT_FALSE(smiley.wantsMore());
  EXPECT_EQ(smiley.value(), std::optional<char32_t>(0x263A));
  EXPECT_FALSE(smiley.take(0x80)) << "nothing more belongs to it";
}

}  // namespace
}  // namespace dirlume
