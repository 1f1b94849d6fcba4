#include "render/size_text.h"

#include <array>
#include <cstring>

#include "text/decimal_digits.h"

namespace dirlume {
namespace {

// The units after 1 KB, each of two letters.
constexpr std::string_view unitNames = "KBMBGBTB";
constexpr std::size_t unitLetters = 2;
constexpr std::size_t unitCount = unitNames.size() / unitLetters;

// A size is shown in the first unit whose value stays below 1023.95 (the
// last, TB, whatever it is), with one decimal below 9.95. The value in unit
// `u` is the size as a double divided by 2^(10 (u + 1)), exactly, so each
// test of it is the same test of the size against the bound times that power.
constexpr unsigned bitsPerUnit = 10;
constexpr double nextUnitAt = 1023.95;
constexpr double noDecimalAt = 9.95;
constexpr double timesUnit(double bound, std::size_t unit) {
  double scaled = bound;
  for (std::size_t step = 0; step <= unit; ++step) scaled *= double{1 << bitsPerUnit};
  return scaled;
}
constexpr std::array<double, unitCount - 1> unitEnds = {timesUnit(nextUnitAt, 0), timesUnit(nextUnitAt, 1),
                                                      timesUnit(nextUnitAt, 2)};
constexpr std::array<double, unitCount> decimalEnds = {timesUnit(noDecimalAt, 0), timesUnit(noDecimalAt, 1),
                                                     timesUnit(noDecimalAt, 2), timesUnit(noDecimalAt, 3)};
constexpr std::int64_t firstUnit = 1 << bitsPerUnit;

// The readable size of one KB and more.
char* putUnitSize(char* out, std::int64_t bytes) {
  const auto size = static_cast<double>(bytes);
  std::size_t unit = 0;
  while (unit < unitEnds.size() && size >= unitEnds[unit]) ++unit;
  // The quotient rounded in integers, to the nearest and a tie to even, as
  // a correctly rounded print of the double does it, without the cost of
  // printing a double.
  const bool decimal = size < decimalEnds[unit];
  const unsigned shift = bitsPerUnit * static_cast<unsigned>(unit + 1);
  const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
  const auto exact = static_cast<std::uint64_t>(size);  // at most 2^63
  std::uint64_t rounded = exact >> shift;
  std::uint64_t below = exact & mask;
  if (decimal) {
    // Below 10 units: the tenths of what is below the whole unit fit, as
    // `below` is under 2^40.
    rounded = rounded * 10 + ((below * 10) >> shift);
    below = (below * 10) & mask;
  }
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (below > half || (below == half && rounded % 2 == 1)) ++rounded;
  char* end = out;
  if (decimal) {
    // One digit, a point and the tenth: "1.2" (rounded is below 100).
    const char* const pair = digitPairs + 2 * rounded;
    end[0] = pair[0];
    end[1] = '.';
    end[2] = pair[1];
    end += 3;
  } else if (rounded < groupValues) {
    unsigned count = 0;
    std::memcpy(end, groupDigits(static_cast<unsigned>(rounded), count), groupEntryBytes);
    end += count;
  } else {
    end = putDigits(end, rounded, decimalDigitCount(rounded));
  }
  *end++ = ' ';
  std::memcpy(end, unitNames.data() + unitLetters * unit, unitLetters);
  return end + unitLetters;
}

}  // namespace

char* putReadableSize(char* out, std::int64_t bytes) {
  if (bytes < firstUnit) return putBytesWord(putDecimal(out, bytes), bytes);
  return putUnitSize(out, bytes);
}

char* putReadableSize(char* out, std::int64_t bytes, std::string_view decimal) {
  if (bytes >= firstUnit) return putUnitSize(out, bytes);
  // Up to 4 digits, or a negative size.
  if (decimal.size() <= sizeof(std::uint32_t)) {
    std::memcpy(out, decimal.data(), sizeof(std::uint32_t));
  } else {
    std::memcpy(out, decimal.data(), decimal.size());
  }
  return putBytesWord(out + decimal.size(), bytes);
}

char* putExactSize(char* out, const SizeGroups& split, std::int64_t bytes) {
  return putBytesWord(putGroupedDigits(out, split), bytes);
}

char* putExactSize(char* out, std::int64_t bytes) { return putExactSize(out, sizeGroups(bytes), bytes); }

SizeText readableSizeText(std::int64_t bytes) {
  SizeText text;
  text.size = static_cast<std::size_t>(putReadableSize(text.chars.data(), bytes) - text.chars.data());
  return text;
}

SizeText exactSizeText(std::int64_t bytes) {
  SizeText text;
  text.size = static_cast<std::size_t>(putExactSize(text.chars.data(), bytes) - text.chars.data());
  return text;
}

std::string readableSize(std::int64_t bytes) { return std::string(readableSizeText(bytes).text()); }

}  // namespace dirlume
