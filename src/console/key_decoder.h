// Turning the bytes an xterm-compatible terminal sends for each key press
// (tmux, xterm, VTE, the Linux console) into the keys the line editor knows.
#pragma once

#include <cstdint>

#include "console/keys.h"

namespace dirlume {

// How long the decoder waits for the next byte of a key that has begun: an
// Esc with nothing after it within this time is the Esc key itself. Short
// enough that Esc feels immediate, long enough for a sequence that crosses a
// slow remote link in two packets.
inline constexpr int keyByteWaitMilliseconds = 50;

// The bytes a key is decoded from.
class KeyBytes {
 public:
  virtual ~KeyBytes() = default;
  // The next byte, or -1 when none came within `timeoutMilliseconds`; a
  // negative timeout waits as long as it takes.
  virtual int next(int timeoutMilliseconds) = 0;
  // Hands back a byte that does not belong to the key being decoded; the
  // next call of next() gives it again.
  virtual void giveBack(std::uint8_t byte) = 0;
};

// The key a character types, at a terminal or in a piped answer alike: its
// code page 437 code; KeyKind::unknown (nothing typed) for a character the
// code page has no code for, or whose code would edit the line as a
// control key does (a heart for Ctrl-C, a note for Enter).
Key keyOfCharacter(char32_t character);

// Waits for the next key press and decodes it. Escape sequences are read
// whole; an unknown or broken one gives KeyKind::unknown and never leaks its
// bytes as typed characters. UTF-8 characters give their code page 437 code.
Key decodeKey(KeyBytes& bytes);

}  // namespace dirlume
