// The answer rule: how one edited line becomes one answer value (leading
// blanks skipped, an optional double-quoted value, a comma ending the value).
#pragma once

#include <string>
#include <string_view>

namespace dirlume {

struct SplitAnswer {
  std::string value;
  // Something other than blanks follows the value: a comma and what comes
  // after it, or characters after a closing quote. Such a line is refused.
  bool leftOver = false;
  friend bool operator==(const SplitAnswer&, const SplitAnswer&) = default;
};

SplitAnswer splitAnswer(std::string_view line);

}  // namespace dirlume
