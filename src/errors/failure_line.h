// The one line on standard error that tells of a failure with a number, as
// every command of the program writes it.
#pragma once

#include <string>
#include <string_view>

namespace dirlume {

// "dirlume: FILES.DIR: File not found (error 53)": the standard text of
// `number` (or `text`, when given, in its place), after `subject` when
// given, and `context` (such as "area utils") before both when given. No
// line end.
std::string failureLine(int number, std::string_view subject = {}, std::string_view context = {},
                        std::string_view text = {});

}  // namespace dirlume
