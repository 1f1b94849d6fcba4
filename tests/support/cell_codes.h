// The raw character codes of a stretch of screen cells, for tests that look
// at what a row holds byte for byte (blanks and control codes included).
#pragma once

#include <string>

#include "console/screen.h"

namespace dirlume {

// The codes of `count` cells from (row, column), one char each.
inline std::string cellCodes(const Screen& screen, int row, int column, int count) {
  std::string codes;
  for (int i = 0; i < count; ++i) codes += static_cast<char>(screen.at(row, column + i).code);
  return codes;
}

}  // namespace dirlume
