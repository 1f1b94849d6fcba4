#include "console/screen_text.h"

#include "text/cp437.h"

namespace dirlume {

std::string rowText(const Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= screenColumns; ++column) text += cp437Utf8(screen.at(row, column).code);
  // A multi-byte UTF-8 sequence never holds the byte of a blank.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string screenText(const Screen& screen) {
  int lastRow = screenRows;
  while (lastRow > 0 && rowText(screen, lastRow).empty()) --lastRow;
  std::string text;
  for (int row = 1; row <= lastRow; ++row) text += rowText(screen, row) + "\n";
  return text;
}

}  // namespace dirlume
