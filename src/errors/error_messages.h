// The texts the error trap shows: the meaning lines of the numbers that have
// one, and the standard one-line description of every error number.
#pragma once

#include <optional>
#include <string_view>

namespace dirlume {

struct ErrorMeaning {
  std::string_view line;      // e.g. "Meaning : File not found "
  bool restoresScreen;        // colours 7 on 0 and the cursor at row 19 afterwards
};

std::optional<ErrorMeaning> errorMeaning(int errorNumber);

// "Illegal function call", "File not found" ...; "Unprintable error" for a
// number the program never raises.
std::string_view standardErrorText(int errorNumber);

}  // namespace dirlume
