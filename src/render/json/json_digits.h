// Digits of a JSON list put straight into its bytes: two at a time from one
// table, for the dates of the files' lines.
#pragma once

#include <array>
#include <cstring>

#include "text/calendar_date.h"

namespace dirlume {

// "00" to "99", each number's two digits.
inline constexpr std::array<char, 200> digitPairs = [] {
  std::array<char, 200> pairs{};
  constexpr int base = 10;
  for (int value = 0; value < base * base; ++value) {
    pairs[static_cast<std::size_t>(2 * value)] = static_cast<char>('0' + value / base);
    pairs[static_cast<std::size_t>(2 * value + 1)] = static_cast<char>('0' + value % base);
  }
  return pairs;
}();

// The digits of a number from 0 to 99 at `out`; the end.
inline char* putDigitPair(char* out, int value) {
  std::memcpy(out, digitPairs.data() + 2 * value, 2);
  return out + 2;
}

// The date as isoDateChars writes it, "YYYY-MM-DD", at `out` (10 bytes);
// the end.
inline char* putIsoDate(char* out, const CalendarDate& date) {
  constexpr int hundred = 100;
  constexpr int largestYear = 9999;
  if (date.year < 0 || date.year > largestYear || date.month < 0 || date.month >= hundred || date.day < 0 ||
      date.day >= hundred) {
    const std::array<char, 10> iso = isoDateChars(date);
    std::memcpy(out, iso.data(), iso.size());
    return out + iso.size();
  }
  out = putDigitPair(out, date.year / hundred);
  out = putDigitPair(out, date.year % hundred);
  *out++ = '-';
  out = putDigitPair(out, date.month);
  *out++ = '-';
  return putDigitPair(out, date.day);
}

}  // namespace dirlume
