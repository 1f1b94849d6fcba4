// The date of the run as the page caption shows it: "5th of March 1996".
#pragma once

#include <string>
#include <string_view>

namespace dirlume {

// Today's local calendar date as month, day and four-digit year with two
// hyphens between them: "03-05-1996" for 5 March 1996.
std::string systemDateText();

// The stamp of a date text of that form: the day ordinal followed by " of",
// the month name and the year, one blank between each. A month or day key
// that names no month or day gives an empty text in its place.
std::string dateStamp(std::string_view dateText);

}  // namespace dirlume
