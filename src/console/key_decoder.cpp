#include "console/key_decoder.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_table.h"
#include "errors/run_error.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace dirlume {
namespace {

constexpr int byteWait = keyByteWaitMilliseconds;
// No key sends a longer control sequence; the bytes of a longer one are
// still swallowed up to its final byte, but not kept.
constexpr std::size_t longestSequence = 32;

constexpr Key unknownKey = namedKey(KeyKind::unknown);

bool isPrintableAscii(int byte) { return byte >= 0x20 && byte <= 0x7E; }

// A control sequence as received: the parameter bytes between introducer and
// final byte, and whether intermediate bytes (0x20-0x2F) came among them.
struct Sequence {
  std::string parameters;
  bool intermediates = false;
  char final = 0;
};

// Reads a control sequence up to and including its final byte (0x40-0x7E).
// Nothing when it breaks off (no byte within the wait, or a byte that cannot
// be part of a sequence, which is handed back to start the next key) or when
// it is too long to be a key.
std::optional<Sequence> readSequence(KeyBytes& bytes) {
  Sequence sequence;
  bool tooLong = false;
  for (;;) {
    int byte = bytes.next(byteWait);
    if (byte < 0) return std::nullopt;
    if (!isPrintableAscii(byte)) {
      bytes.giveBack(static_cast<std::uint8_t>(byte));
      return std::nullopt;
    }
    if (byte >= 0x40) {
      if (tooLong) return std::nullopt;
      sequence.final = static_cast<char>(byte);
      return sequence;
    }
    if (byte < 0x30) sequence.intermediates = true;
    if (sequence.parameters.size() == longestSequence) {
      tooLong = true;
    } else {
      sequence.parameters.push_back(static_cast<char>(byte));
    }
  }
}

// The numbers of a parameter string such as "1;5"; an empty field is the
// default 1. Nothing when it holds anything but digits and semicolons
// (private markers, sub-parameters).
std::optional<std::vector<int>> numbersOf(std::string_view parameters) {
  std::vector<int> numbers;
  if (parameters.empty()) return numbers;
  for (;;) {
    std::string_view field = parameters.substr(0, parameters.find(';'));
    int number = 1;
    if (!field.empty()) {
      auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), number);
      if (error != std::errc{} || end != field.data() + field.size()) return std::nullopt;
    }
    numbers.push_back(number);
    if (field.size() == parameters.size()) return numbers;
    parameters.remove_prefix(field.size() + 1);
  }
}

enum class Modifier { none, ctrl, other };

// The modifier parameter m = 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8).
std::optional<Modifier> modifierOf(int parameter) {
  if (parameter < 1 || parameter > 16) return std::nullopt;
  if (parameter == 1) return Modifier::none;
  return parameter == 5 ? Modifier::ctrl : Modifier::other;
}

// What one terminal key means alone, with Ctrl only, and with any other
// combination of modifiers.
struct Meaning {
  KeyKind plain;
  KeyKind withCtrl;
  KeyKind withOthers;
};

constexpr Meaning cursorKey(KeyKind plain, KeyKind withCtrl = KeyKind::unknown) {
  return {plain, withCtrl, KeyKind::unknown};
}
constexpr Meaning functionKey{KeyKind::function, KeyKind::modifiedFunction, KeyKind::modifiedFunction};
// F13 to F20: Shift-F3 to Shift-F10 on the Linux console.
constexpr Meaning shiftedFunctionKey{KeyKind::modifiedFunction, KeyKind::modifiedFunction,
                                     KeyKind::modifiedFunction};

Key keyOf(const Meaning& meaning, std::optional<Modifier> modifier) {
  if (!modifier) return unknownKey;
  switch (*modifier) {
    case Modifier::none: return namedKey(meaning.plain);
    case Modifier::ctrl: return namedKey(meaning.withCtrl);
    case Modifier::other: return namedKey(meaning.withOthers);
  }
  return unknownKey;
}

// The keys named by a final letter: ESC [ X, ESC O X, ESC [ 1 ; m X.
std::optional<Meaning> letterMeaning(char final) {
  switch (final) {
    case 'A': return cursorKey(KeyKind::up);
    case 'B': return cursorKey(KeyKind::down);
    case 'C': return cursorKey(KeyKind::right, KeyKind::ctrlRight);
    case 'D': return cursorKey(KeyKind::left, KeyKind::ctrlLeft);
    case 'H': return cursorKey(KeyKind::home, KeyKind::ctrlHome);
    case 'F': return cursorKey(KeyKind::end, KeyKind::ctrlEnd);
    case 'P': case 'Q': case 'R': case 'S': return functionKey;  // F1-F4
    default: return std::nullopt;
  }
}

// The keys named by a number: ESC [ n ~ and ESC [ n ; m ~.
std::optional<Meaning> numberMeaning(int number) {
  switch (number) {
    case 1: case 7: return cursorKey(KeyKind::home, KeyKind::ctrlHome);
    case 4: case 8: return cursorKey(KeyKind::end, KeyKind::ctrlEnd);
    case 2: return cursorKey(KeyKind::insert);
    case 3: return cursorKey(KeyKind::del);
    case 5: return cursorKey(KeyKind::pageUp, KeyKind::ctrlPageUp);
    case 6: return cursorKey(KeyKind::pageDown, KeyKind::ctrlPageDown);
    case 11: case 12: case 13: case 14: case 15:            // F1-F5
    case 17: case 18: case 19: case 20: case 21:            // F6-F10
    case 23: case 24: return functionKey;                   // F11, F12
    case 25: case 26: case 28: case 29: case 31: case 32: case 33: case 34:
      return shiftedFunctionKey;
    default: return std::nullopt;
  }
}

// The numeric keypad of a terminal left in application keypad mode sends
// ESC O and a letter: Enter, the digits and the signs type what they show.
std::optional<Key> keypadKey(char final) {
  if (final == 'M') return characterKey(enterCode);
  if (final == 'X') return characterKey('=');
  constexpr std::string_view keypad = "*+,-./0123456789";  // ESC O j to ESC O y
  if (final >= 'j' && final <= 'y') return characterKey(static_cast<std::uint8_t>(keypad[final - 'j']));
  return std::nullopt;
}

// A complete CSI or SS3 sequence as a key.
Key sequenceKey(const Sequence& sequence, bool singleShift) {
  auto numbers = numbersOf(sequence.parameters);
  if (!numbers || sequence.intermediates) return unknownKey;
  if (singleShift && numbers->empty()) {
    if (auto typed = keypadKey(sequence.final)) return *typed;
  }
  if (sequence.final == 'Z' && !singleShift) {
    return numbers->empty() ? namedKey(KeyKind::shiftTab) : unknownKey;
  }
  if (sequence.final == '~' && !singleShift) {
    if (numbers->empty() || numbers->size() > 2) return unknownKey;
    auto meaning = numberMeaning((*numbers)[0]);
    if (!meaning) return unknownKey;
    return keyOf(*meaning, modifierOf(numbers->size() == 2 ? (*numbers)[1] : 1));
  }
  auto meaning = letterMeaning(sequence.final);
  if (!meaning || numbers->size() > 2) return unknownKey;
  // "1;m", or the modifier alone as older terminals send it.
  if (numbers->size() == 2 && (*numbers)[0] != 1) return unknownKey;
  return keyOf(*meaning, modifierOf(numbers->empty() ? 1 : numbers->back()));
}

// The Linux console's ESC [ [ A to ESC [ [ E: F1 to F5.
Key linuxFunctionKey(KeyBytes& bytes) {
  int byte = bytes.next(byteWait);
  if (byte >= 'A' && byte <= 'E') return namedKey(KeyKind::function);
  if (byte >= 0 && !isPrintableAscii(byte)) bytes.giveBack(static_cast<std::uint8_t>(byte));
  return unknownKey;
}

Key controlSequence(KeyBytes& bytes) {
  int first = bytes.next(byteWait);
  if (first < 0) return unknownKey;  // Alt-[
  if (first == '[') return linuxFunctionKey(bytes);
  bytes.giveBack(static_cast<std::uint8_t>(first));
  auto sequence = readSequence(bytes);
  return sequence ? sequenceKey(*sequence, false) : unknownKey;
}

Key singleShiftSequence(KeyBytes& bytes) {
  int first = bytes.next(byteWait);
  if (first < 0) return namedKey(KeyKind::alt);  // Alt-O
  bytes.giveBack(static_cast<std::uint8_t>(first));
  auto sequence = readSequence(bytes);
  return sequence ? sequenceKey(*sequence, true) : unknownKey;
}

Key utf8Character(int lead, KeyBytes& bytes) {
  // A stray continuation byte, a lead byte no character starts with, or a
  // sequence cut short: no key.
  const ArrivedCharacter arrived = readArrivingCharacter(
      static_cast<std::uint8_t>(lead), [&] { return bytes.next(byteWait); },
      [&](std::uint8_t byte) { bytes.giveBack(byte); });
  return arrived.character ? keyOfCharacter(*arrived.character) : unknownKey;
}

Key keyFrom(int first, KeyBytes& bytes, bool afterAlt);

// What follows an Esc: nothing (the Esc key), a CSI or SS3 sequence, or a
// key pressed with Alt, which terminals send as Esc and that key.
Key afterEscape(KeyBytes& bytes, bool afterAlt) {
  int next = bytes.next(byteWait);
  if (next < 0) return characterKey(escCode);
  if (next == '[') return controlSequence(bytes);
  if (next == 'O') return singleShiftSequence(bytes);
  bool letterOrDigit = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9');
  if (letterOrDigit || next == '-' || next == '=') return namedKey(KeyKind::alt);
  // Alt-Backspace types the character Ctrl-Backspace types on a PC
  // keyboard: terminals send Ctrl-Backspace as a plain Backspace.
  if (next == delCode || next == backspaceCode) return characterKey(delCode);
  // Alt with any other key: that key is read whole and dropped. A third Esc
  // in a row starts a key of its own.
  if (next == escCode && afterAlt) {
    bytes.giveBack(escCode);
    return unknownKey;
  }
  keyFrom(next, bytes, true);
  return unknownKey;
}

Key keyFrom(int first, KeyBytes& bytes, bool afterAlt) {
  if (first == nulCode) return namedKey(KeyKind::ctrl2);  // Ctrl-2, Ctrl-Space, Ctrl-@
  if (first == escCode) return afterEscape(bytes, afterAlt);
  if (first == delCode) return characterKey(backspaceCode);  // what the Backspace key sends
  if (first < 128) return characterKey(static_cast<std::uint8_t>(first));
  return utf8Character(first, bytes);
}

}  // namespace

Key keyOfCharacter(char32_t character) {
  // A pasted character whose code is an editing key's (a smiley, heart or
  // arrow) is ignored instead of acting as that key, and one without a code
  // is dropped whole.
  const std::optional<std::uint8_t> code = unicodeToCp437(character);
  if (!code || editsLine(*code)) return unknownKey;
  return characterKey(*code);
}

Key decodeKey(KeyBytes& bytes) {
  int first = bytes.next(-1);
  // An endless wait ends only with a byte; a terminal that says otherwise
  // has gone away.
  if (first < 0) raiseError(deviceIoError);
  return keyFrom(first, bytes, false);
}

}  // namespace dirlume
