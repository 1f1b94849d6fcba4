// UTF-8, read the one way the whole program reads it: what a lead byte
// begins, a character taken byte by byte (as keys arrive), and the length
// of a valid sequence in a text. Overlong forms, surrogates and values
// beyond U+10FFFF are no characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dirlume {

// How many bytes the character `lead` begins has, 1 to 4; 0 for a byte that
// begins none (a continuation byte, or a lead of an overlong or too large form).
int utf8Length(std::uint8_t lead);

// A character taken from its bytes one by one.
class Utf8Character {
 public:
  // `lead` must begin a character (utf8Length > 0).
  explicit Utf8Character(std::uint8_t lead);
  // Whether more bytes belong to the character.
  bool wantsMore() const { return taken_ < length_; }
  // Takes the next byte; false, taking nothing, when it is no continuation byte.
  bool take(std::uint8_t byte);
  // The character once every byte is taken; nothing when it is no character.
  std::optional<char32_t> value() const;

 private:
  int length_;
  int taken_ = 1;
  char32_t value_;
};

// One character read from bytes that arrive one at a time, as keys at a
// terminal and piped answers do: the one reading of both.
struct ArrivedCharacter {
  std::optional<char32_t> character;       // nothing when the bytes form none
  std::array<std::uint8_t, 3> taken = {};  // the bytes taken after the lead, in order
  std::size_t takenCount = 0;
};

// Reads the character that `lead` begins. `next()` gives the next byte, or
// -1 when none comes; a byte that continues no character is handed to
// `giveBack(byte)` untaken. A lead that begins no character takes nothing.
template <class Next, class GiveBack>
ArrivedCharacter readArrivingCharacter(std::uint8_t lead, Next&& next, GiveBack&& giveBack) {
  ArrivedCharacter arrived;
  if (utf8Length(lead) == 0) return arrived;
  Utf8Character character(lead);
  while (character.wantsMore()) {
    const int byte = next();
    if (byte < 0) return arrived;
    if (!character.take(static_cast<std::uint8_t>(byte))) {
      giveBack(static_cast<std::uint8_t>(byte));
      return arrived;
    }
    arrived.taken[arrived.takenCount++] = static_cast<std::uint8_t>(byte);
  }
  arrived.character = character.value();
  return arrived;
}

// The length of the valid UTF-8 sequence that starts `text` (1 for an ASCII
// byte); 0 when none does.
std::size_t validUtf8Length(std::string_view text);

// The character of a valid UTF-8 sequence (validUtf8Length of it is its
// whole length).
char32_t utf8SequenceCharacter(std::string_view sequence);

}  // namespace dirlume
