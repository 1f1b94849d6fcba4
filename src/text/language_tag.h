// What the program accepts as a page's language: a tag such as "en",
// "de-CH" or "sr-Latn", which the html element's lang carries.
#pragma once

#include <string_view>

namespace dirlume {

// Subtags of 1 to 8 letters or digits joined by "-", the first of 2 to 8
// letters.
inline bool isLanguageTag(std::string_view tag) {
  constexpr std::size_t longestSubtag = 8;
  constexpr std::size_t shortestLanguage = 2;
  auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  bool first = true;
  while (true) {
    const std::size_t end = tag.find('-');
    const std::string_view subtag = tag.substr(0, end);
    if (subtag.empty() || subtag.size() > longestSubtag) return false;
    for (char c : subtag) {
      if (!isLetter(c) && (first || !isDigit(c))) return false;
    }
    if (first && subtag.size() < shortestLanguage) return false;
    if (end == std::string_view::npos) return true;
    tag.remove_prefix(end + 1);
    first = false;
  }
}

}  // namespace dirlume
