#include "text/page_characters.h"

#include <array>
#include <cstdio>

#include "text/utf8.h"

namespace dirlume {
namespace {

constexpr char32_t firstPrintable = 0x20;
constexpr char32_t tab = 0x09;
constexpr char32_t lineFeed = 0x0A;
constexpr char32_t carriageReturn = 0x0D;
constexpr char32_t deleteCharacter = 0x7F;
constexpr char32_t lastC1Control = 0x9F;
constexpr char32_t firstNoncharacterRun = 0xFDD0;
constexpr char32_t lastNoncharacterRun = 0xFDEF;
// The last two characters of every plane, U+FFFE and U+FFFF among them.
constexpr char32_t planeEndMask = 0xFFFE;

}  // namespace

bool isForbiddenInPages(char32_t character) {
  if (character < firstPrintable) return character != tab && character != lineFeed && character != carriageReturn;
  if (character >= deleteCharacter && character <= lastC1Control) return true;
  return (character >= firstNoncharacterRun && character <= lastNoncharacterRun) ||
         (character & planeEndMask) == planeEndMask;
}

std::optional<char32_t> firstForbiddenCharacter(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    // A byte of no sequence (128 or above) is read in some single-byte
    // charset, where it is no control.
    const std::size_t length = validUtf8Length(text.substr(at));
    if (length == 0) {
      ++at;
      continue;
    }
    const char32_t character = utf8SequenceCharacter(text.substr(at, length));
    if (isForbiddenInPages(character)) return character;
    at += length;
  }
  return std::nullopt;
}

std::string characterName(char32_t character) {
  std::array<char, 16> name{};
  std::snprintf(name.data(), name.size(), "U+%04X", static_cast<unsigned>(character));
  return name.data();
}

}  // namespace dirlume
