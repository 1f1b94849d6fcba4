#include "listing/listing_dates.h"

#include <array>

#include "text/blanks.h"

namespace dirlume {
namespace {

struct OrderName {
  DateOrder order;
  std::string_view name;
};

constexpr OrderName orderNames[] = {
    {DateOrder::mdy, "mdy"},
    {DateOrder::dmy, "dmy"},
    {DateOrder::ymd, "ymd"},
};

// Years below this are read as 20YY, the others as 19YY.
constexpr int centuryPivot = 80;
constexpr int monthsInYear = 12;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isDateMark(char c) { return c == '-' || c == '.' || c == '/'; }

// The three groups of digits of a date-shaped text; nothing for any other.
std::optional<std::array<std::string_view, 3>> dateGroups(std::string_view text) {
  text = trimBlanks(text);
  std::array<std::string_view, 3> groups;
  char mark = 0;
  for (std::size_t group = 0; group < groups.size(); ++group) {
    if (group > 0) {
      if (text.empty() || !isDateMark(text.front()) || (mark != 0 && text.front() != mark)) return std::nullopt;
      mark = text.front();
      text.remove_prefix(1);
      // A month or day padded with a blank: " 5".
      if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    std::size_t digits = 0;
    while (digits < text.size() && isDigit(text[digits])) ++digits;
    if (digits == 0) return std::nullopt;
    groups[group] = text.substr(0, digits);
    text.remove_prefix(digits);
  }
  if (!text.empty()) return std::nullopt;
  return groups;
}

int numberOf(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// The form nearly every listing writes, "01-15-96", read without taking it
// apart group by group: the three numbers in the order written; nothing for
// any other text.
std::optional<std::array<int, 3>> plainDateNumbers(std::string_view text) {
  constexpr std::size_t plainLength = 8;
  if (text.size() != plainLength || text[2] != text[5] || !isDateMark(text[2])) return std::nullopt;
  const auto digit = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(text[at]) - '0'); };
  const unsigned digits[] = {digit(0), digit(1), digit(3), digit(4), digit(6), digit(7)};
  // Tested all at once: a byte that is no digit gives a value above 9.
  bool allDigits = true;
  for (unsigned value : digits) allDigits &= value <= 9;
  if (!allDigits) return std::nullopt;
  return std::array<int, 3>{static_cast<int>(digits[0] * 10 + digits[1]), static_cast<int>(digits[2] * 10 + digits[3]),
                            static_cast<int>(digits[4] * 10 + digits[5])};
}

// Where the year, the month and the day stand in `order`.
struct GroupPlaces {
  std::size_t year;
  std::size_t month;
  std::size_t day;
};

constexpr GroupPlaces placesOf(DateOrder order) {
  switch (order) {
    case DateOrder::dmy:
      return {2, 1, 0};
    case DateOrder::ymd:
      return {0, 1, 2};
    case DateOrder::mdy:
      break;
  }
  return {2, 0, 1};
}

int fullYearOf(int twoDigits) { return twoDigits + (twoDigits < centuryPivot ? 2000 : 1900); }

}  // namespace

std::string_view nameOf(DateOrder order) {
  for (const OrderName& row : orderNames) {
    if (row.order == order) return row.name;
  }
  return {};
}

std::optional<DateOrder> dateOrderNamed(std::string_view name) {
  for (const OrderName& row : orderNames) {
    if (row.name == name) return row.order;
  }
  return std::nullopt;
}

std::vector<std::string> dateOrderNames() {
  std::vector<std::string> names;
  for (const OrderName& row : orderNames) names.emplace_back(row.name);
  return names;
}

DateText readDateText(std::string_view text, DateOrder order) {
  const GroupPlaces places = placesOf(order);
  if (const auto numbers = plainDateNumbers(text)) {
    // Two digits in every group: a year of two digits, a month and a day.
    const int year = fullYearOf((*numbers)[places.year]);
    const int month = (*numbers)[places.month];
    const int day = (*numbers)[places.day];
    DateText read{true, std::nullopt};
    if (isCalendarDay(year, month, day)) read.date = CalendarDate{year, month, day};
    return read;
  }
  const auto groups = dateGroups(text);
  if (!groups) return {};
  const std::string_view year = (*groups)[places.year];
  const std::string_view month = (*groups)[places.month];
  const std::string_view day = (*groups)[places.day];
  // Days and months have one or two digits, years two or four: anything
  // else is a date written wrong, kept as it stands.
  if (month.size() > 2 || day.size() > 2 || year.size() < 2 || year.size() > 4) return {};
  DateText read{true, std::nullopt};
  if (year.size() == 3) return read;
  int fullYear = numberOf(year);
  if (year.size() == 2) fullYear = fullYearOf(fullYear);
  if (isCalendarDay(fullYear, numberOf(month), numberOf(day))) {
    read.date = CalendarDate{fullYear, numberOf(month), numberOf(day)};
  }
  return read;
}

DateOrder detectDateOrder(std::string_view sample) {
  // Votes: a first group above 12 is a day, a second one above 12 too; a
  // first group of four digits is a year.
  int dayFirst = 0;
  int daySecond = 0;
  int yearFirst = 0;
  int dates = 0;
  std::size_t at = 0;
  while (at < sample.size()) {
    // Each run of digits and marks that starts with a digit.
    if (!isDigit(sample[at]) || (at > 0 && isDigit(sample[at - 1]))) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < sample.size() && (isDigit(sample[end]) || isDateMark(sample[end]))) ++end;
    if (const auto groups = dateGroups(sample.substr(at, end - at))) {
      ++dates;
      const auto& [first, second, third] = *groups;
      if (first.size() == 4) {
        ++yearFirst;
      } else if (first.size() <= 2 && second.size() <= 2) {
        if (numberOf(first) > monthsInYear && numberOf(second) <= monthsInYear) ++dayFirst;
        if (numberOf(second) > monthsInYear && numberOf(first) <= monthsInYear) ++daySecond;
      }
      static_cast<void>(third);
    }
    at = end;
  }
  if (yearFirst * 2 > dates) return DateOrder::ymd;
  return dayFirst > daySecond ? DateOrder::dmy : DateOrder::mdy;
}

}  // namespace dirlume
