// Expected screen rows of a full-width single-line frame, as rowText gives
// them, for tests of the form and the error window.
#pragma once

#include <string>

namespace dirlume {

// The 78 horizontal lines between the corners of a full-width frame.
inline std::string frameLine() {
  std::string line;
  for (int i = 0; i < 78; ++i) line += "─";
  return line;
}

// A row between the side lines in columns 1 and 80, with `text` from `column`.
inline std::string framedRow(int column, const std::string& text) {
  std::string inside(78, ' ');
  inside.replace(static_cast<std::size_t>(column - 2), text.size(), text);
  return "│" + inside + "│";
}

}  // namespace dirlume
