// Dates as listings write them: three groups of digits parted by "-", "."
// or "/", in the order of month, day and year (the default), day, month and
// year (European boards) or year, month and day. Two-digit years below 80
// are 20YY, the others 19YY.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/calendar_date.h"

namespace dirlume {

enum class DateOrder { mdy, dmy, ymd };

// The name of an order ("mdy") and the order of a name; nothing for none.
std::string_view nameOf(DateOrder order);
std::optional<DateOrder> dateOrderNamed(std::string_view name);
std::vector<std::string> dateOrderNames();

// A date column's text read by `order`. `shaped` tells whether the text has
// a date's shape at all (its groups parted by the same mark, a blank
// allowed before each), so that a date the calendar does not have
// ("07-23-102", "13-01-96") is still known for a date meant; `date` is the
// day when it is one.
struct DateText {
  bool shaped = false;
  std::optional<CalendarDate> date;
};
DateText readDateText(std::string_view text, DateOrder order);

// The order the dates of `sample` are written in: day first when a first
// group above 12 appears, year first when one has four digits, otherwise
// month first.
DateOrder detectDateOrder(std::string_view sample);

}  // namespace dirlume
