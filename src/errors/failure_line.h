// The one line on standard error that tells of a failure with a number, as
// every command of the program writes it.
#pragma once

#include <string>
#include <string_view>

#include "errors/run_error.h"

namespace dirlume {

// What a failure line tells: the number, what it is about and, where more
// is known, what went wrong in words.
struct FailureWords {
  int number = 0;
  std::string_view subject = {};
  std::string_view detail = {};
};

// "dirlume: FILES.DIR: File not found (error 53)": the standard text of
// `number`, after `subject` when given, and `context` (such as "area
// utils") before both when given. No line end.
std::string failureLine(int number, std::string_view subject = {}, std::string_view context = {});

inline FailureWords wordsOf(const RunError& error) { return {error.number(), error.subject(), error.detail()}; }

// The line of `error`: its detail, where it has one, in place of the
// standard text, and `hint` (what to do about it) after that when given:
// "dirlume: one.lst: has 1 line, fewer than the 5 header lines to leave
// out; lower --header-lines (error 62)".
std::string failureLine(const FailureWords& words, std::string_view context = {}, std::string_view hint = {});

}  // namespace dirlume
