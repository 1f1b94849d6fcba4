/*
 * Turns dates into fixed-width text and back by digit arithmetic. The array functions do the
 * formatting and the string ones copy their result. isoDate checks the shape, then the digits,
 * then the calendar, so twoDigits meets only digits there.
 */
#include "text/calendar_date.h"

#include <array>

namespace dirlume {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int twoDigits(std::string_view text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

// 1996 and 2000 are leap years, 1900 is not.
bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; isCalendarDay tests that before it calls
// here.
int daysInMonth(int year, int month) {
  constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

}  // namespace

bool isCalendarDay(int year, int month, int day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

std::array<char, 10> isoDateChars(const CalendarDate& date) {
  // Keeps the last digit of each quotient: for 1996, year / 10 is 199 and gives '9'.
  auto digit = [](int value) { return static_cast<char>('0' + value % 10); };
  return {digit(date.year / 1000), digit(date.year / 100), digit(date.year / 10), digit(date.year), '-',
          digit(date.month / 10),  digit(date.month),      '-',                  digit(date.day / 10), digit(date.day)};
}

std::string isoDateText(const CalendarDate& date) {
  const std::array<char, 10> chars = isoDateChars(date);
  return {chars.data(), chars.size()};
}

std::array<char, 8> listingDateChars(const CalendarDate& date) {
  auto digit = [](int value) { return static_cast<char>('0' + value % 10); };
  // The century is lost: 1996 and 2096 both give "96", and 2005 gives "05".
  const int year = date.year % 100;
  return {digit(date.month / 10), digit(date.month), '-', digit(date.day / 10), digit(date.day), '-',
          digit(year / 10),       digit(year)};
}

std::string listingDateText(const CalendarDate& date) {
  const std::array<char, 8> chars = listingDateChars(date);
  return {chars.data(), chars.size()};
}

std::optional<CalendarDate> isoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!isDigit(text[at])) return std::nullopt;
  }
  // "1996-03-05" gives 19 * 100 + 96, 3 and 5.
  const CalendarDate date{twoDigits(text) * 100 + twoDigits(text.substr(2)), twoDigits(text.substr(5)),
                          twoDigits(text.substr(8))};
  if (!isCalendarDay(date.year, date.month, date.day)) return std::nullopt;
  return date;
}

}  // namespace dirlume
