// The day of the run, as the system's clock and time zone give it.
#pragma once

#include "text/calendar_date.h"

namespace dirlume {

// Today's local calendar date. Raises error 5 when the clock gives a time
// the calendar cannot hold.
CalendarDate localToday();

}  // namespace dirlume
