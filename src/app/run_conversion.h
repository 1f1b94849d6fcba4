// One run of the program from the first clear to the final screen: the form,
// the answers, the page, and the error trap for every failure on the way.
#pragma once

#include <functional>
#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "files/file_system.h"
#include "text/calendar_date.h"

namespace dirlume {

// What a run works with; the program passes the real terminal, keyboard,
// files and clock, tests pass memory.
struct RunContext {
  Console& console;
  KeySource& keys;
  FileSystem& files;
  std::function<CalendarDate()> today;  // the day of the run
};

// Exit status of a run whose user broke it off with Ctrl-C.
inline constexpr int breakExitStatus = 130;

// Runs one conversion and gives the exit status: 0 after a completed run,
// the error number after the error trap, 130 after a break.
int runConversion(const RunContext& context);

}  // namespace dirlume
