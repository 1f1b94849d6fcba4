// The day of the run, as the system's clock and time zone give it.
#pragma once

#include <cstdint>

#include "text/calendar_date.h"

namespace dirlume {

// Today's local calendar date. Raises error 5 when the clock gives a time
// the calendar cannot hold.
CalendarDate localToday();

// The local calendar date of a time in seconds since the epoch. Raises
// error 5 when the calendar cannot hold it.
CalendarDate localDateOf(std::int64_t secondsSinceEpoch);

}  // namespace dirlume
