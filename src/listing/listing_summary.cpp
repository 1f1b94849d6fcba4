#include "listing/listing_summary.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <limits>

namespace dirlume {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int twoDigits(std::string_view text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

// Years below this are read as 20YY, the others as 19YY.
constexpr int centuryPivot = 80;

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

}  // namespace

std::optional<ListingDate> listingDate(std::string_view text) {
  if (text.size() != 8 || text[2] != '-' || text[5] != '-') return std::nullopt;
  for (std::size_t at : {0, 1, 3, 4, 6, 7}) {
    if (!isDigit(text[at])) return std::nullopt;
  }
  const int shortYear = twoDigits(text.substr(6));
  ListingDate date{shortYear + (shortYear < centuryPivot ? 2000 : 1900), twoDigits(text), twoDigits(text.substr(3))};
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > daysInMonth(date.year, date.month)) {
    return std::nullopt;
  }
  return date;
}

std::array<char, 10> isoDateChars(const ListingDate& date) {
  auto digit = [](int value) { return static_cast<char>('0' + value % 10); };
  return {digit(date.year / 1000), digit(date.year / 100), digit(date.year / 10), digit(date.year), '-',
          digit(date.month / 10),  digit(date.month),      '-',                  digit(date.day / 10), digit(date.day)};
}

std::string isoDateText(const ListingDate& date) {
  const std::array<char, 10> chars = isoDateChars(date);
  return {chars.data(), chars.size()};
}

std::string listingDateText(const ListingDate& date) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%02d-%02d-%02d", date.month, date.day, date.year % 100);
  return text.data();
}

std::optional<ListingDate> isoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!isDigit(text[at])) return std::nullopt;
  }
  ListingDate date{twoDigits(text) * 100 + twoDigits(text.substr(2)), twoDigits(text.substr(5)),
                   twoDigits(text.substr(8))};
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > daysInMonth(date.year, date.month)) {
    return std::nullopt;
  }
  return date;
}

SizeText readableSizeText(std::int64_t bytes) {
  constexpr std::array<std::string_view, 4> units{"KB", "MB", "GB", "TB"};
  SizeText text;
  char* const first = text.chars.data();
  char* const last = first + text.chars.size();
  auto append = [&](char* at, std::string_view words) {
    for (char c : words) *at++ = c;
    text.size = static_cast<std::size_t>(at - first);
  };
  if (bytes < 1024) {
    append(std::to_chars(first, last, bytes).ptr, bytes == 1 ? " byte" : " bytes");
    return text;
  }
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  while (value >= 1023.95 && unit + 1 < units.size()) {
    value /= 1024;
    ++unit;
  }
  // One decimal below 10, as "1.2 MB"; none from there on, as "47 KB".
  char* end = std::to_chars(first, last, value, std::chars_format::fixed, value < 9.95 ? 1 : 0).ptr;
  *end++ = ' ';
  append(end, units[unit]);
  return text;
}

SizeText exactSizeText(std::int64_t bytes) {
  std::array<char, 24> digits{};
  const auto count = static_cast<std::size_t>(std::to_chars(digits.begin(), digits.end(), bytes).ptr - digits.begin());
  SizeText text;
  for (std::size_t at = 0; at < count; ++at) {
    if (at > 0 && digits[at - 1] != '-' && (count - at) % 3 == 0) text.chars[text.size++] = ',';
    text.chars[text.size++] = digits[at];
  }
  for (char c : std::string_view(bytes == 1 ? " byte" : " bytes")) text.chars[text.size++] = c;
  return text;
}

std::string readableSize(std::int64_t bytes) { return std::string(readableSizeText(bytes).text()); }

std::optional<std::int64_t> listingSize(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  std::int64_t bytes = 0;
  for (char c : text) {
    if (!isDigit(c) || bytes > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return std::nullopt;
    bytes = bytes * 10 + (c - '0');
  }
  return bytes;
}

void ListingSummary::count(std::optional<std::int64_t> bytes, const std::optional<ListingDate>& date) {
  ++files;
  if (bytes) totalBytes += *bytes;
  if (date && (!newest || *date > *newest)) newest = date;
}

}  // namespace dirlume
