// Sizes as the pages show them: "47 KB" for people, "48,128 bytes" exactly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text/decimal_digits.h"

namespace dirlume {

// A size for people: "812 bytes", "47 KB", "1.2 MB", "3.4 GB" (powers of 1024).
std::string readableSize(std::int64_t bytes);

// The same text without a string, for a page that writes one per file.
struct SizeText {
  std::array<char, 32> chars{};
  std::size_t size = 0;
  std::string_view text() const { return {chars.data(), size}; }
};
SizeText readableSizeText(std::int64_t bytes);
// The exact size with a comma between groups of three digits: "48,128 bytes", "1 byte".
SizeText exactSizeText(std::int64_t bytes);

// The same two texts put at `out`, which has room for a SizeText's chars;
// each gives the end of what it put.
char* putReadableSize(char* out, std::int64_t bytes);
char* putExactSize(char* out, std::int64_t bytes);
// " bytes" after a size's digits, " byte" after 1: in one move of a fixed
// count, its "s" left behind the end for one byte.
inline char* putBytesWord(char* out, std::int64_t bytes) {
  constexpr std::string_view bytesWord = " bytes";
  std::memcpy(out, bytesWord.data(), bytesWord.size());
  return out + bytesWord.size() - (bytes == 1 ? 1 : 0);
}

// A size's digits in groups of three, for a page that shows its decimal
// digits and its exact size both from one conversion.
struct SizeGroups {
  std::array<std::uint16_t, 7> groups{};  // below 1000 each, the lowest first
  unsigned count = 0;
  bool negative = false;
};
inline SizeGroups sizeGroups(std::int64_t bytes) {
  SizeGroups split;
  split.negative = bytes < 0;
  std::uint64_t magnitude = static_cast<std::uint64_t>(bytes);
  if (split.negative) magnitude = 0 - magnitude;
  do {
    split.groups[split.count++] = static_cast<std::uint16_t>(magnitude % groupValues);
    magnitude /= groupValues;
  } while (magnitude != 0);
  return split;
}
// The digits at `out` with a comma between groups ("48,128"), and a "-"
// first for a negative size; puts up to 3 bytes past the end it gives.
inline char* putGroupedDigits(char* out, const SizeGroups& split) {
  if (split.negative) *out++ = '-';
  unsigned count = 0;
  const char* const first = groupDigits(split.groups[split.count - 1], count);
  std::memcpy(out, first, groupEntryBytes);
  out += count;
  for (unsigned at = split.count - 1; at-- > 0;) {
    std::memcpy(out, digitGroups.data() + groupEntryBytes * split.groups[at], groupEntryBytes);
    out += groupEntryBytes;
  }
  return out;
}
// The exact size at `out` from its groups ("48,128 bytes").
char* putExactSize(char* out, const SizeGroups& split, std::int64_t bytes);
// The readable size, its digits below 1 KB ("812 bytes") copied from
// `decimal`, the size's digits as already written, with at least 4 bytes
// readable from its start, which `out` does not overlap.
char* putReadableSize(char* out, std::int64_t bytes, std::string_view decimal);

}  // namespace dirlume
