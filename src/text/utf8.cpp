/*
 * Decodes UTF-8 in two steps: the lead byte fixes the length, then each continuation byte shifts
 * six more bits into the value. Whether the result is a character is judged in value(), once the
 * bytes are complete, and both free functions at the end rest on that one check.
 */
#include "text/utf8.h"

#include <array>

namespace dirlume {
namespace {

constexpr bool isContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The smallest character of each length: anything below is overlong.
constexpr std::array<char32_t, 5> smallestOfLength{0, 0, 0x80, 0x800, 0x10000};
constexpr char32_t largestCharacter = 0x10FFFF;
constexpr char32_t firstSurrogate = 0xD800;
constexpr char32_t lastSurrogate = 0xDFFF;
constexpr char32_t replacementCharacter = 0xFFFD;

}  // namespace

int utf8Length(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  // C0 and C1 could begin only overlong two-byte forms, and F5 and above would go past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

Utf8Character::Utf8Character(std::uint8_t lead) : length_(utf8Length(lead)) {
  // The bits of the lead byte that belong to the character: all of an ASCII
  // byte, and below the length marker of the others.
  value_ = length_ == 1 ? lead : static_cast<char32_t>(lead & (0x7F >> length_));
}

bool Utf8Character::take(std::uint8_t byte) {
  if (!wantsMore() || !isContinuation(byte)) return false;
  // For E2 82 AC the lead leaves 2, the next byte makes it 0x82 and the last 0x20AC.
  value_ = (value_ << 6) | static_cast<char32_t>(byte & 0x3F);
  ++taken_;
  return true;
}

std::optional<char32_t> Utf8Character::value() const {
  if (length_ == 0 || wantsMore()) return std::nullopt;
  // E0 80 80 has a valid lead but gives 0, below 0x800, so it is refused here.
  const bool overlong = value_ < smallestOfLength[static_cast<std::size_t>(length_)];
  const bool surrogate = value_ >= firstSurrogate && value_ <= lastSurrogate;
  if (overlong || surrogate || value_ > largestCharacter) return std::nullopt;
  return value_;
}

std::size_t validUtf8Length(std::string_view text) {
  if (text.empty() || utf8Length(static_cast<std::uint8_t>(text[0])) == 0) return 0;
  Utf8Character character(static_cast<std::uint8_t>(text[0]));
  std::size_t at = 1;
  while (character.wantsMore()) {
    // The end is tested before the byte is read, so a cut sequence such as E2 82 gives 0.
    if (at == text.size() || !character.take(static_cast<std::uint8_t>(text[at]))) return 0;
    ++at;
  }
  return character.value() ? at : 0;
}

char32_t utf8SequenceCharacter(std::string_view sequence) {
  Utf8Character character(static_cast<std::uint8_t>(sequence.front()));
  for (char byte : sequence.substr(1)) character.take(static_cast<std::uint8_t>(byte));
  return character.value().value_or(replacementCharacter);
}

}  // namespace dirlume
