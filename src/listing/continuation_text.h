// The lines under a file that carry more of its description, in the layouts
// without fixed columns: an indent, a "|" or a "+" before the text.
#pragma once

#include <cstddef>
#include <string_view>

namespace dirlume {

// How many blanks `line` begins with.
constexpr std::size_t leadingBlanks(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? line.size() : first;
}

// What a continuation line says: the text after its leading blanks, and
// after one "|" or "+" when one comes next with the one blank after it (as
// in the PCBoard layout: further blanks are the text's own indent).
constexpr std::string_view continuationText(std::string_view line) {
  line.remove_prefix(leadingBlanks(line));
  if (line.starts_with('|') || line.starts_with('+')) {
    line.remove_prefix(1);
    if (line.starts_with(' ')) line.remove_prefix(1);
  }
  return line;
}

}  // namespace dirlume
