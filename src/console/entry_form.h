// The entry form: the framed window with its title, labels and contact
// line, and the nine answers typed into it.
#pragma once

#include <string_view>

#include "app/answers.h"
#include "console/console.h"
#include "console/keys.h"

namespace dirlume {

// Clears the screen and draws the form; leaves the colours 14 on 1.
void showEntryForm(Console& console, std::string_view version);

// Asks the nine answers at column 30 of rows 4 to 12, asking the required
// ones again while empty, and echoes the border width's value on row 7.
void askAnswers(Console& console, KeySource& keys, Answers& answers);

}  // namespace dirlume
