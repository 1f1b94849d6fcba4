// The key table: the character codes that mean a key, and what every code
// and every named key does to the line being edited. The line editor acts
// on it, the key decoder and the unattended input filter by it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/keys.h"

namespace dirlume {

// What a key does to the line.
enum class KeyAction : std::uint8_t {
  type,           // the key's character joins the line
  enter,
  erase,          // Esc, Ctrl-U
  backspace,
  deleteAtCaret,
  left,
  right,
  home,
  end,
  wordLeft,
  wordRight,
  deleteToEnd,    // Ctrl-End, Ctrl-E
  toggleInsert,
  tab,
  toggleKeyLine,
  insertOff,      // Ctrl-J, Ctrl-Enter: nothing but overwrite mode again
  bell,
  breakRun,       // Ctrl-C, Ctrl-Break
  ignore,
};

// The codes below 32 by the key that gives them; Ctrl with a letter gives
// the letter's place in the alphabet.
inline constexpr std::uint8_t nulCode = 0;  // the NUL byte of a terminal is KeyKind::ctrl2
inline constexpr std::uint8_t ctrlA = 1;
inline constexpr std::uint8_t ctrlB = 2;
inline constexpr std::uint8_t ctrlC = 3;
inline constexpr std::uint8_t ctrlD = 4;
inline constexpr std::uint8_t ctrlE = 5;
inline constexpr std::uint8_t ctrlF = 6;
inline constexpr std::uint8_t ctrlG = 7;
inline constexpr std::uint8_t backspaceCode = 8;  // Ctrl-H
inline constexpr std::uint8_t tabCode = 9;        // Ctrl-I
inline constexpr std::uint8_t ctrlJ = 10;         // the line feed
inline constexpr std::uint8_t ctrlK = 11;
inline constexpr std::uint8_t ctrlL = 12;
inline constexpr std::uint8_t enterCode = 13;     // Ctrl-M
inline constexpr std::uint8_t ctrlN = 14;
inline constexpr std::uint8_t ctrlO = 15;
inline constexpr std::uint8_t ctrlP = 16;
inline constexpr std::uint8_t ctrlQ = 17;
inline constexpr std::uint8_t ctrlR = 18;
inline constexpr std::uint8_t ctrlS = 19;
inline constexpr std::uint8_t ctrlT = 20;
inline constexpr std::uint8_t ctrlU = 21;
inline constexpr std::uint8_t ctrlV = 22;
inline constexpr std::uint8_t ctrlW = 23;
inline constexpr std::uint8_t ctrlX = 24;
inline constexpr std::uint8_t ctrlY = 25;
inline constexpr std::uint8_t ctrlZ = 26;
inline constexpr std::uint8_t escCode = 27;       // Ctrl-[
inline constexpr std::uint8_t ctrlBackslash = 28;
inline constexpr std::uint8_t ctrlRightBracket = 29;
inline constexpr std::uint8_t ctrlCaret = 30;
inline constexpr std::uint8_t ctrlUnderscore = 31;
// From the space up every code types its character, but for the
// superscript two below.
inline constexpr std::uint8_t firstPrintableCode = 32;
// DEL: the byte a terminal's Backspace key sends. As a key's code it is the
// house character that Ctrl-Backspace types on a PC keyboard.
inline constexpr std::uint8_t delCode = 127;
// The superscript two, which the editor takes as no key at all: it never
// joins a line.
inline constexpr std::uint8_t superscriptTwoCode = 253;

namespace key_table {

struct CodeRow {
  std::uint8_t code;
  KeyAction action;
};

// Every code below 32 in order, then the one code above that does not type.
// A code below 32 that types shows its picture (a smiley, an arrow ...).
inline constexpr CodeRow codeRows[] = {
    {nulCode, KeyAction::ignore},
    {ctrlA, KeyAction::type},
    {ctrlB, KeyAction::wordLeft},
    {ctrlC, KeyAction::breakRun},
    {ctrlD, KeyAction::type},
    {ctrlE, KeyAction::deleteToEnd},
    {ctrlF, KeyAction::wordRight},
    {ctrlG, KeyAction::bell},
    {backspaceCode, KeyAction::backspace},
    {tabCode, KeyAction::tab},
    {ctrlJ, KeyAction::insertOff},
    {ctrlK, KeyAction::home},
    {ctrlL, KeyAction::bell},
    {enterCode, KeyAction::enter},
    {ctrlN, KeyAction::end},
    {ctrlO, KeyAction::type},
    {ctrlP, KeyAction::type},
    {ctrlQ, KeyAction::type},
    {ctrlR, KeyAction::toggleInsert},
    {ctrlS, KeyAction::type},
    {ctrlT, KeyAction::toggleKeyLine},
    {ctrlU, KeyAction::erase},
    {ctrlV, KeyAction::type},
    {ctrlW, KeyAction::type},
    {ctrlX, KeyAction::type},
    {ctrlY, KeyAction::type},
    {ctrlZ, KeyAction::type},
    {escCode, KeyAction::erase},
    {ctrlBackslash, KeyAction::right},
    {ctrlRightBracket, KeyAction::left},
    {ctrlCaret, KeyAction::bell},
    {ctrlUnderscore, KeyAction::bell},
    {superscriptTwoCode, KeyAction::ignore},
};

constexpr bool rowsListEveryLowCodeOnceInOrder() {
  for (std::size_t i = 0; i < firstPrintableCode; ++i) {
    if (codeRows[i].code != i) return false;
  }
  for (std::size_t i = firstPrintableCode; i < std::size(codeRows); ++i) {
    if (codeRows[i].code < firstPrintableCode) return false;
  }
  return true;
}
static_assert(rowsListEveryLowCodeOnceInOrder());

inline constexpr std::array<KeyAction, 256> codeActions = [] {
  std::array<KeyAction, 256> actions{};
  actions.fill(KeyAction::type);
  for (const CodeRow& row : codeRows) actions[row.code] = row.action;
  return actions;
}();

}  // namespace key_table

constexpr KeyAction actionOfCode(std::uint8_t code) { return key_table::codeActions[code]; }

// Whether the key of `code` types its character into the line.
constexpr bool typesCharacter(std::uint8_t code) { return actionOfCode(code) == KeyAction::type; }

// Whether the key of `code` edits the line by other means than typing, as
// Enter, Backspace or Ctrl-C do; a code the editor ignores does not.
constexpr bool editsLine(std::uint8_t code) {
  KeyAction action = actionOfCode(code);
  return action != KeyAction::type && action != KeyAction::ignore;
}

constexpr KeyAction actionOf(Key key) {
  switch (key.kind) {
    case KeyKind::code: return actionOfCode(key.code);
    case KeyKind::left: return KeyAction::left;
    case KeyKind::right: return KeyAction::right;
    case KeyKind::home: return KeyAction::home;
    case KeyKind::end: return KeyAction::end;
    case KeyKind::insert: return KeyAction::toggleInsert;
    case KeyKind::del: return KeyAction::deleteAtCaret;
    case KeyKind::ctrlLeft: return KeyAction::wordLeft;
    case KeyKind::ctrlRight: return KeyAction::wordRight;
    case KeyKind::ctrlEnd: return KeyAction::deleteToEnd;
    case KeyKind::ctrlEnter: return KeyAction::insertOff;
    case KeyKind::ctrlBreak: return KeyAction::breakRun;
    case KeyKind::up: case KeyKind::down: case KeyKind::pageUp: case KeyKind::pageDown:
    case KeyKind::ctrlHome: case KeyKind::ctrlPageUp: case KeyKind::ctrlPageDown:
    case KeyKind::shiftTab: case KeyKind::modifiedFunction: case KeyKind::alt:
    case KeyKind::ctrl2: case KeyKind::ctrlPrtSc: return KeyAction::bell;
    case KeyKind::function: case KeyKind::unknown: return KeyAction::ignore;
  }
  return KeyAction::ignore;
}

}  // namespace dirlume
