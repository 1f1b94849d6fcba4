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

// The day of a plain date's three groups of two digits, in the order
// written; nothing when the calendar does not have it.
inline std::optional<CalendarDate> plainDateOf(int first, int second, int third, DateOrder order) {
  // Where the year, the month and the day stand.
  int year = third;
  int month = first;
  int day = second;
  if (order == DateOrder::dmy) {
    month = second;
    day = first;
  } else if (order == DateOrder::ymd) {
    year = first;
    month = second;
    day = third;
  }
  // Years below 80 are 20YY.
  constexpr int centuryPivot = 80;
  year += year < centuryPivot ? 2000 : 1900;
  // Every month has its first 28 days.
  constexpr int monthsInYear = 12;
  constexpr int daysInEveryMonth = 28;
  if ((month >= 1 && month <= monthsInYear && day >= 1 && day <= daysInEveryMonth) || isCalendarDay(year, month, day)) {
    return CalendarDate{year, month, day};
  }
  return std::nullopt;
}

// readDateText in one step for the form nearly every listing writes, two
// digits in each group ("01-15-96"); any other text by readDateText.
inline DateText readPlainDateText(std::string_view text, DateOrder order) {
  constexpr std::size_t plainLength = 8;
  constexpr std::size_t firstMark = 2;
  constexpr std::size_t secondMark = 5;
  if (text.size() != plainLength || text[firstMark] != text[secondMark] ||
      (text[firstMark] != '-' && text[firstMark] != '.' && text[firstMark] != '/')) {
    return readDateText(text, order);
  }
  const auto digit = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(text[at]) - '0'); };
  const unsigned digits[] = {digit(0), digit(1), digit(3), digit(4), digit(6), digit(7)};
  bool allDigits = true;
  for (unsigned value : digits) allDigits &= value <= 9;
  if (!allDigits) return readDateText(text, order);
  constexpr unsigned base = 10;
  return {true, plainDateOf(static_cast<int>(digits[0] * base + digits[1]), static_cast<int>(digits[2] * base + digits[3]),
                            static_cast<int>(digits[4] * base + digits[5]), order)};
}

// The order the dates of `sample` are written in: day first when a first
// group above 12 appears, year first when one has four digits, otherwise
// month first.
DateOrder detectDateOrder(std::string_view sample);

}  // namespace dirlume
