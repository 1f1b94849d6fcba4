// Whole numbers as decimal digits put straight where a page is made, two
// digits at a time, for texts written once per file.
#pragma once

#include <cstdint>
#include <cstring>

namespace dirlume {

// "00" "01" ... "99".
inline constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// How many digits `value` has.
inline unsigned decimalDigitCount(std::uint64_t value) {
  unsigned count = 1;
  for (; value >= 10000; value /= 10000) count += 4;
  if (value >= 100) {
    count += 2;
    value /= 100;
  }
  return value >= 10 ? count + 1 : count;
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
