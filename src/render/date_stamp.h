// The date of the run as the page caption shows it: "5th of March 1996".
#pragma once

#include <string>

#include "text/calendar_date.h"

namespace dirlume {

// The day ordinal followed by " of", the month name and the four-digit year,
// one blank between each.
std::string dateStamp(const CalendarDate& date);

}  // namespace dirlume
