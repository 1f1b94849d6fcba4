// Captured screens and outputs taken apart into their lines.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace dirlume {

// The lines of `text`, without their line feeds.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Line `number` (from 1) of `text`; empty when there is no such line.
inline std::string lineOf(const std::string& text, int number) {
  const std::vector<std::string> lines = linesOf(text);
  return number >= 1 && number <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(number - 1)] : "";
}

// `text` without the blanks at its end, as a captured row shows it.
inline std::string withoutTrailingBlanks(std::string_view text) {
  std::string result(text);
  result.erase(result.find_last_not_of(' ') + 1);
  return result;
}

}  // namespace dirlume
