// The keys the line editor acts on, and where they come from: the real
// keyboard, the lines of an unattended run, or a script in tests.
#pragma once

#include <chrono>
#include <cstdint>

namespace dirlume {

enum class KeyKind : std::uint8_t {
  code,  // a key that gives a character code: printable, a control character
         // (Enter 13, Esc 27, Backspace 8, Tab 9, Ctrl-C 3 ...), or 128-255
  up, down, left, right, home, end, pageUp, pageDown, insert, del,
  ctrlLeft, ctrlRight, ctrlHome, ctrlEnd, ctrlPageUp, ctrlPageDown,
  shiftTab,
  function,          // F1 to F12 without a modifier
  modifiedFunction,  // F1 to F12 with Shift, Ctrl or Alt
  alt,               // Alt with a letter, a digit, "-" or "="
  ctrl2,             // the NUL byte of Ctrl-2 (Ctrl-Space, Ctrl-@)
  // Keys a terminal does not deliver; no terminal byte sequence gives them,
  // but the line editor knows what they do.
  ctrlBreak, ctrlEnter, ctrlPrtSc,
  unknown,           // any other key: ignored
};

struct Key {
  KeyKind kind = KeyKind::code;
  std::uint8_t code = 0;  // the character code when kind is KeyKind::code
  friend bool operator==(const Key&, const Key&) = default;
};

inline constexpr Key characterKey(std::uint8_t code) { return Key{KeyKind::code, code}; }
inline constexpr Key namedKey(KeyKind kind) { return Key{kind, 0}; }

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next key.
  virtual Key readKey() = 0;
  // Whether a key can be read without waiting.
  virtual bool keyWaiting() = 0;
  // Drops every key typed ahead.
  virtual void discardTypeahead() = 0;
  // The short pause of the break message.
  virtual void pause(std::chrono::milliseconds duration) = 0;
};

}  // namespace dirlume
