#include "render/modern/title_width.h"

#include <array>

namespace dirlume {
namespace {

constexpr unsigned char firstPrintable = ' ';
// The advance widths of the printable ASCII characters, " " to "~", in
// hundredths of an em.
constexpr std::array<unsigned char, 95> asciiWidths = {
    32, 40, 46, 84, 64, 95, 78, 27, 39, 39, 50, 84, 32, 36, 32, 34, 64, 64, 64, 64, 64, 64, 64, 64,
    64, 64, 34, 34, 84, 84, 84, 53, 100, 71, 69, 70, 77, 63, 58, 77, 75, 29, 29, 66, 56, 86, 75, 79,
    60, 79, 69, 63, 60, 73, 68, 99, 69, 61, 69, 39, 34, 39, 84, 50, 50, 61, 63, 55, 63, 62, 34, 63,
    63, 28, 28, 58, 28, 97, 63, 61, 63, 63, 40, 52, 39, 63, 59, 82, 59, 59, 52, 64, 34, 64, 84};
// Any other character: as wide as a digit.
constexpr std::size_t otherWidth = 64;

constexpr bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::size_t titleWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (isContinuationByte(byte)) continue;
    const std::size_t at = byte - firstPrintable;
    width += byte >= firstPrintable && at < asciiWidths.size() ? asciiWidths[at] : otherWidth;
  }
  return width;
}

}  // namespace dirlume
