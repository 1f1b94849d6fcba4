#include "render/size_text.h"

#include <charconv>

namespace dirlume {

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
  // The unit is chosen on the size as a double; each step divides by a
  // power of two, so `value` stays the exact quotient of that double.
  constexpr unsigned bitsPerUnit = 10;
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  while (value >= 1023.95 && unit + 1 < units.size()) {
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
  char* end = first;
  if (decimal) {
    end = std::to_chars(end, last, rounded / 10).ptr;
    *end++ = '.';
    *end++ = static_cast<char>('0' + rounded % 10);
  } else {
    end = std::to_chars(end, last, rounded).ptr;
  }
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

}  // namespace dirlume
