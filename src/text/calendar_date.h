// CalendarDate: a day of the calendar as a value (year, month, day), and its
// texts: "1996-03-05" as the machine-readable outputs write it, "03-05-96"
// as listings do.
#pragma once

#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace dirlume {

struct CalendarDate {
  int year = 0;  // four digits
  int month = 0;
  int day = 0;
  friend auto operator<=>(const CalendarDate&, const CalendarDate&) = default;
};

// Whether the calendar has the day: a month from 1 to 12, a day of it.
bool isCalendarDay(int year, int month, int day);

// "YYYY-MM-DD", for years 0 to 9999.
std::string isoDateText(const CalendarDate& date);
std::array<char, 10> isoDateChars(const CalendarDate& date);
// The date of an "YYYY-MM-DD" text; nothing for any other text.
std::optional<CalendarDate> isoDate(std::string_view text);

// "MM-DD-YY", as a listing writes it (the year's last two digits).
std::string listingDateText(const CalendarDate& date);
std::array<char, 8> listingDateChars(const CalendarDate& date);

}  // namespace dirlume
