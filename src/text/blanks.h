// Blanks at the ends of a text, as fixed-column listings pad their fields.
#pragma once

#include <string_view>

namespace dirlume {

// The text without the spaces at its start and end (tabs and other bytes
// stay).
constexpr std::string_view trimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace dirlume
