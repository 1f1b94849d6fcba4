// The size and date of a file as a listing writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "text/calendar_date.h"

namespace dirlume {

// The date of a listing's date column, "MM-DD-YY", with years below 80 read
// as 20YY and the others as 19YY; nothing for any other text or a day the
// calendar does not have.
std::optional<CalendarDate> listingDate(std::string_view text);

// The size column as a number of bytes: digits with blanks around them,
// thousands parted by "," or not at all ("23,680", "23680"); nothing for any
// other text.
std::optional<std::int64_t> listingSize(std::string_view text);

}  // namespace dirlume
