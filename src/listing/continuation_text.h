// The indent of the lines under a file that carry more of its description,
// in the layouts without fixed columns (their text: continuation_rule.h).
#pragma once

#include <cstddef>
#include <string_view>

namespace dirlume {

// How many blanks `line` begins with.
constexpr std::size_t leadingBlanks(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? line.size() : first;
}

}  // namespace dirlume
