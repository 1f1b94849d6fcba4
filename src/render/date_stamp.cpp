/*
 * Builds the date text of the page caption from a day ordinal, a month name and a year. A day or
 * month out of range adds no text and raises no error, but the blanks around it stay.
 */
#include "render/date_stamp.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace dirlume {
namespace {

constexpr std::array<std::string_view, 12> monthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};

std::string_view monthName(int month) {
  return month >= 1 && month <= 12 ? monthNames[static_cast<std::size_t>(month - 1)] : std::string_view{};
}

std::string dayOrdinal(int day) {
  if (day < 1 || day > 31) return {};
  std::string_view ending = "th";
  // 11, 12 and 13 keep "th" despite their last digit: 11 gives "11th", while 21 gives "21st".
  if (day < 11 || day > 13) {
    switch (day % 10) {
      case 1: ending = "st"; break;
      case 2: ending = "nd"; break;
      case 3: ending = "rd"; break;
      default: break;
    }
  }
  return std::to_string(day) + std::string(ending) + " of";
}

}  // namespace

std::string dateStamp(const CalendarDate& date) {
  std::array<char, 16> year{};
  // Pads to four digits, so the year 996 reads "0996".
  std::snprintf(year.data(), year.size(), "%04d", date.year);
  std::string stamp = dayOrdinal(date.day);
  stamp += ' ';
  stamp += monthName(date.month);
  stamp += ' ';
  stamp += year.data();
  return stamp;
}

}  // namespace dirlume
