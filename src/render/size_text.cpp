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

}  // namespace dirlume
