// Whole numbers as decimal digits put straight where a page is made, two
// digits at a time, for texts written once per file.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dirlume {

// "00" "01" ... "99".
inline constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// ",000" ",001" ... ",999": a group of three digits with the comma that
// goes before it, four bytes an entry so that one move puts a group; four
// bytes more at the end, so that a move of four from any place inside the
// last entry stays in the table.
inline constexpr std::size_t groupEntryBytes = 4;
inline constexpr std::size_t groupValues = 1000;
inline constexpr auto digitGroups = [] {
  std::array<char, groupEntryBytes * groupValues + groupEntryBytes> table{};
  for (std::size_t value = 0; value < groupValues; ++value) {
    char* const entry = table.data() + groupEntryBytes * value;
    entry[0] = ',';
    entry[1] = static_cast<char>('0' + value / 100);
    entry[2] = static_cast<char>('0' + value / 10 % 10);
    entry[3] = static_cast<char>('0' + value % 10);
  }
  return table;
}();

// The digits of a group below 1000 with no leading zero, at most three:
// where they start in the group's entry of digitGroups, and how many.
inline const char* groupDigits(unsigned group, unsigned& count) {
  count = 1 + (group >= 10 ? 1U : 0U) + (group >= 100 ? 1U : 0U);
  return digitGroups.data() + groupEntryBytes * group + groupEntryBytes - count;
}

// 10 to the power of each index, up to the most a 64-bit value reaches.
inline constexpr std::uint64_t powersOfTen[] = {1,
                                                10,
                                                100,
                                                1000,
                                                10000,
                                                100000,
                                                1000000,
                                                10000000,
                                                100000000,
                                                1000000000,
                                                10000000000,
                                                100000000000,
                                                1000000000000,
                                                10000000000000,
                                                100000000000000,
                                                1000000000000000,
                                                10000000000000000,
                                                100000000000000000,
                                                1000000000000000000,
                                                10000000000000000000U};

// How many digits `value` has: its count of bits times log10(2) (1233 /
// 4096, a little below it) gives the count or one fewer, which the power
// of ten that count reaches tells apart.
inline unsigned decimalDigitCount(std::uint64_t value) {
  constexpr unsigned log10Of2Scaled = 1233;
  constexpr unsigned scaleBits = 12;
  const auto guess = static_cast<unsigned>(std::bit_width(value | 1) * log10Of2Scaled >> scaleBits);
  return guess + ((value | 1) >= powersOfTen[guess] ? 1 : 0);
}

// The last `count` digits of `value` at `out` (decimalDigitCount of it, or
// more for leading zeros); gives their end.
inline char* putDigits(char* out, std::uint64_t value, unsigned count) {
  char* const end = out + count;
  char* at = end;
  for (; count >= 2; count -= 2) {
    at -= 2;
    std::memcpy(at, digitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (count == 1) *--at = static_cast<char>('0' + value % 10);
  return end;
}

// The number at `out`, with "-" before a negative one; gives its end.
inline char* putDecimal(char* out, std::int64_t value) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0 - magnitude;
  }
  return putDigits(out, magnitude, decimalDigitCount(magnitude));
}

}  // namespace dirlume
