// UTF-8, read the one way the whole program reads it: what a lead byte
// begins, a character taken byte by byte (as keys arrive), and the length
// of a valid sequence in a text. Overlong forms, surrogates and values
// beyond U+10FFFF are no characters.
#pragma once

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

// The length of the valid UTF-8 sequence that starts `text` (1 for an ASCII
// byte); 0 when none does.
std::size_t validUtf8Length(std::string_view text);

// The character of a valid UTF-8 sequence (validUtf8Length of it is its
// whole length).
char32_t utf8SequenceCharacter(std::string_view sequence);

}  // namespace dirlume
