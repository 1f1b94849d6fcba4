// The screen model as plain UTF-8 text, one line per row: for the final
// screen of an unattended run and for reading screens in tests.
#pragma once

#include <string>

#include "console/screen.h"

namespace dirlume {

// The 80 glyphs of `row` (1 to 25) in UTF-8, trailing blanks removed.
std::string rowText(const Screen& screen, int row);

// Every row's text followed by "\n", leaving out the empty rows at the end.
std::string screenText(const Screen& screen);

}  // namespace dirlume
