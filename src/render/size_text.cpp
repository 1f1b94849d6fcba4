#include "render/size_text.h"

#include <cstring>

#include "text/decimal_digits.h"

namespace dirlume {
namespace {

constexpr unsigned groupDigits = 3;

// " bytes" in one move of a fixed count, its "s" left behind the end for
// one byte (the room holds a SizeText's chars).
constexpr std::string_view bytesWord = " bytes";
char* putBytesWord(char* out, std::int64_t bytes) {
  std::memcpy(out, bytesWord.data(), bytesWord.size());
  return out + bytesWord.size() - (bytes == 1 ? 1 : 0);
}

// The units after 1 KB, each of two letters.
constexpr std::string_view unitNames = "KBMBGBTB";
constexpr std::size_t unitLetters = 2;
constexpr std::size_t unitCount = unitNames.size() / unitLetters;

}  // namespace

char* putReadableSize(char* out, std::int64_t bytes) {
  if (bytes < 1024) return putBytesWord(putDecimal(out, bytes), bytes);
  // The unit is chosen on the size as a double; each step divides by a
  // power of two, so `value` stays the exact quotient of that double.
  constexpr unsigned bitsPerUnit = 10;
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  while (value >= 1023.95 && unit + 1 < unitCount) {
    value /= 1024;
    ++unit;
  }
  // One decimal below 10, as "1.2 MB"; none from there on, as "47 KB".
  // The quotient rounded in integers, to the nearest and a tie to even, as
  // a correctly rounded print of the double does it, without the cost of
  // printing a double.
  const bool decimal = value < 9.95;
  const unsigned shift = bitsPerUnit * static_cast<unsigned>(unit + 1);
  const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
  const auto exact = static_cast<std::uint64_t>(static_cast<double>(bytes));  // at most 2^63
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
    const std::uint64_t whole = rounded / 10;
    end = putDigits(end, whole, decimalDigitCount(whole));
    *end++ = '.';
    *end++ = static_cast<char>('0' + rounded % 10);
  } else {
    end = putDigits(end, rounded, decimalDigitCount(rounded));
  }
  *end++ = ' ';
  std::memcpy(end, unitNames.data() + unitLetters * unit, unitLetters);
  return end + unitLetters;
}

char* putExactSize(char* out, std::string_view decimal, std::int64_t bytes) {
  if (!decimal.empty() && decimal.front() == '-') {
    *out++ = '-';
    decimal.remove_prefix(1);
  }
  // In groups of three with a comma before each group but the first, which
  // has one to three digits.
  const auto count = static_cast<unsigned>(decimal.size());
  const unsigned first = (count - 1) % groupDigits + 1;
  for (unsigned at = 0; at < first; ++at) out[at] = decimal[at];
  char* end = out + first;
  for (unsigned at = first; at < count; at += groupDigits) {
    *end = ',';
    std::memcpy(end + 1, decimal.data() + at, groupDigits);
    end += groupDigits + 1;
  }
  return putBytesWord(end, bytes);
}

char* putExactSize(char* out, std::int64_t bytes) {
  std::array<char, 24> digits{};
  const char* const end = putDecimal(digits.data(), bytes);
  return putExactSize(out, {digits.data(), static_cast<std::size_t>(end - digits.data())}, bytes);
}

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
