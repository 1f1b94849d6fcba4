// The answer rule applied to one edited line.
#include "console/answer_rule.h"

namespace dirlume {

namespace {

// The blanks skipped before a value and after a quoted one.
bool isSkippedBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::size_t skipBlanks(std::string_view line, std::size_t from) {
  while (from < line.size() && isSkippedBlank(line[from])) {
    ++from;
  }
  return from;
}

}  // namespace

SplitAnswer splitAnswer(std::string_view line) {
  std::size_t start = skipBlanks(line, 0);
  if (start == line.size()) {
    return {};
  }
  if (line[start] == '"') {
    std::size_t close = line.find('"', start + 1);
    if (close == std::string_view::npos) {
      // Without a closing quote the rest of the line is the value, commas and trailing blanks
      // included.
      return {std::string(line.substr(start + 1)), false};
    }
    std::string value(line.substr(start + 1, close - start - 1));
    // For "a b" x the value is a b, and the x after the skipped blank sets leftOver.
    return {std::move(value), skipBlanks(line, close + 1) != line.size()};
  }
  // From ab  ,c the value is ab with leftOver set; a comma at the very end sets it too. Only
  // spaces are trimmed from the end, so a trailing tab stays, and a leading comma gives an empty
  // value.
  std::size_t comma = line.find(',', start);
  std::string_view value = line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
  std::size_t last = value.find_last_not_of(' ');
  value = value.substr(0, last == std::string_view::npos ? 0 : last + 1);
  return {std::string(value), comma != std::string_view::npos};
}

}  // namespace dirlume
