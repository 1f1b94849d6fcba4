/*
 * Feeds splitAnswer a table of typed lines and compares the value it extracts and its leftOver
 * flag with the expected pair. Blanks, tabs and newlines before the value are dropped, a quoted
 * value keeps its inner blanks and commas, and an unquoted one ends at the first comma.
 */
#include "console/answer_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dirlume {
namespace {

struct AnswerCase {
  std::string line;
  std::string value;
  // Trailing blanks after a closing quote do not count as left over, but a comma does, even with
  // nothing behind it.
  bool leftOver;
};

TEST(SplitAnswer, AppliesTheAnswerRule) {
  const std::vector<AnswerCase> cases = {
      {"", "", false},
      {"   \t\n ", "", false},
      {"  hello  ", "hello", false},
      {"a b", "a b", false},
      {"\t\nname", "name", false},
      // Only spaces are trimmed from the end of an unquoted value.
      {"abc \t", "abc \t", false},
      {"\"  a, b  \"", "  a, b  ", false},
      {"\"abc", "abc", false},
      {"\"abc\"   ", "abc", false},
      {"\"abc\" \t\n", "abc", false},
      {"\"\"", "", false},
      {"  \"x y\"", "x y", false},
      {"ab\"c", "ab\"c", false},
      {"a,b", "a", true},
      {"abc  ,", "abc", true},
      {",", "", true},
      {"\"abc\" x", "abc", true},
      {"\"abc\",", "abc", true},
      {"MiXeD", "MiXeD", false},
      {std::string("\x01\xFE", 2), std::string("\x01\xFE", 2), false},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE("line: [" + c.line + "]");
    SplitAnswer result = splitAnswer(c.line);
    EXPECT_EQ(result.value, c.value);
    EXPECT_EQ(result.leftOver, c.leftOver);
  }
}

}  // namespace
}  // namespace dirlume
