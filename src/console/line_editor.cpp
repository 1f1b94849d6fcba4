// The line editor: what each action of the key table does to the line, the
// placing of typed characters and the redraw that keeps the screen in step
// with the line.
#include "console/line_editor.h"

#include <algorithm>
#include <cstdint>

#include "console/break_message.h"
#include "console/key_table.h"

namespace dirlume {

namespace {

constexpr std::uint8_t blank = 32;
constexpr std::size_t tabWidth = 8;

// The keys that leave the line in overwrite mode.
bool endsInsertMode(KeyAction action) {
  switch (action) {
    case KeyAction::enter: case KeyAction::erase: case KeyAction::left: case KeyAction::right:
    case KeyAction::home: case KeyAction::end: case KeyAction::wordLeft: case KeyAction::wordRight:
    case KeyAction::deleteToEnd: case KeyAction::insertOff: return true;
    default: return false;
  }
}

// Letters and digits for the word moves: ASCII only.
bool isWordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::uint8_t codeOf(char c) { return static_cast<std::uint8_t>(c); }

Key awaitKey(Console& console, KeySource& keys, bool insertMode) {
  console.setCursorMark(insertMode ? CursorMark::halfBlock : CursorMark::underline);
  Key key;
  try {
    key = keys.readKey();
  } catch (...) {
    console.setCursorMark(CursorMark::hidden);
    throw;
  }
  console.setCursorMark(CursorMark::hidden);
  return key;
}

void stepBack(Console& console, std::size_t cells) {
  for (std::size_t i = 0; i < cells; ++i) console.stepBack();
}

void writeFrom(Console& console, const EditLine& line, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) console.putChar(codeOf(line.lineText[i]));
}

// A cursor left in the pending wrap would show on the line's last cell, not
// on the caret's: the caret's character (a blank past the end) is written
// again at column 1 of the next row and the cursor steps back onto it.
void settleWrap(Console& console, const EditLine& line) {
  if (console.cursorPosition().column != pendingWrapColumn) return;
  console.putChar(line.caret < line.lineText.size() ? codeOf(line.lineText[line.caret]) : blank);
  console.stepBack();
}

// Redraws the line from index `from` with the cursor standing on index
// `cursorIndex` (never before `from`), blanking the cells a shorter line no
// longer uses, and leaves the cursor on the caret.
void redraw(Console& console, const EditLine& line, std::size_t from, std::size_t cursorIndex,
            std::size_t oldLength) {
  stepBack(console, cursorIndex - from);
  writeFrom(console, line, from, line.lineText.size());
  std::size_t lost = oldLength > line.lineText.size() ? oldLength - line.lineText.size() : 0;
  for (std::size_t i = 0; i < lost; ++i) console.putChar(blank);
  stepBack(console, line.lineText.size() + lost - line.caret);
  settleWrap(console, line);
}

// Places `text` at the caret by the rule of the current mode; a line that
// would pass maxLineLength takes none of it and the bell sounds.
void place(Console& console, EditLine& line, const std::string& text) {
  if (text.empty()) return;
  std::size_t oldCaret = line.caret;
  std::size_t oldLength = line.lineText.size();
  if (line.insertMode) {
    if (oldLength + text.size() > maxLineLength) {
      console.beep();
      return;
    }
    line.lineText.insert(line.caret, text);
  } else {
    if (std::max(oldLength, line.caret + text.size()) > maxLineLength) {
      console.beep();
      return;
    }
    line.lineText.replace(line.caret, text.size(), text);
  }
  line.caret += text.size();
  redraw(console, line, oldCaret, oldCaret, oldLength);
}

void placePending(Console& console, EditLine& line) {
  place(console, line, line.pending);
  line.pending.clear();
}

// Moves the caret; forward moves write the characters passed over again.
void moveCaret(Console& console, EditLine& line, std::size_t target) {
  if (target < line.caret) {
    stepBack(console, line.caret - target);
  } else {
    writeFrom(console, line, line.caret, target);
  }
  line.caret = target;
  settleWrap(console, line);
}

void deleteAt(Console& console, EditLine& line, std::size_t index) {
  std::size_t oldLength = line.lineText.size();
  std::size_t cursorIndex = line.caret;
  line.lineText.erase(index, 1);
  line.caret = index;
  redraw(console, line, index, cursorIndex, oldLength);
}

void deleteToEnd(Console& console, EditLine& line) {
  std::size_t oldLength = line.lineText.size();
  line.lineText.erase(line.caret);
  redraw(console, line, line.caret, line.caret, oldLength);
}

void eraseLine(Console& console, EditLine& line) {
  std::size_t oldLength = line.lineText.size();
  std::size_t cursorIndex = line.caret;
  line.lineText.clear();
  line.caret = 0;
  redraw(console, line, 0, cursorIndex, oldLength);
}

std::size_t previousWordStart(const std::string& text, std::size_t caret) {
  while (caret > 0 && !isWordCharacter(text[caret - 1])) --caret;
  while (caret > 0 && isWordCharacter(text[caret - 1])) --caret;
  return caret;
}

std::size_t nextWordStart(const std::string& text, std::size_t caret) {
  while (caret < text.size() && isWordCharacter(text[caret])) ++caret;
  while (caret < text.size() && !isWordCharacter(text[caret])) ++caret;
  return caret;
}

void apply(Console& console, EditLine& line, KeyAction action) {
  const std::string& text = line.lineText;
  switch (action) {
    case KeyAction::erase: eraseLine(console, line); break;
    case KeyAction::backspace:
      if (text.empty()) break;
      deleteAt(console, line, line.caret == 0 ? 0 : line.caret - 1);
      break;
    case KeyAction::deleteAtCaret:
      if (line.caret < text.size()) deleteAt(console, line, line.caret);
      break;
    case KeyAction::left:
      if (line.caret > 0) moveCaret(console, line, line.caret - 1);
      break;
    case KeyAction::right:
      if (line.caret < text.size()) {
        moveCaret(console, line, line.caret + 1);
      } else {
        place(console, line, std::string(1, static_cast<char>(blank)));
      }
      break;
    case KeyAction::home: moveCaret(console, line, 0); break;
    case KeyAction::end: moveCaret(console, line, text.size()); break;
    case KeyAction::wordLeft: moveCaret(console, line, previousWordStart(text, line.caret)); break;
    case KeyAction::wordRight: moveCaret(console, line, nextWordStart(text, line.caret)); break;
    case KeyAction::deleteToEnd: deleteToEnd(console, line); break;
    case KeyAction::toggleInsert: line.insertMode = !line.insertMode; break;
    case KeyAction::tab:
      place(console, line, std::string(tabWidth - line.caret % tabWidth, static_cast<char>(blank)));
      break;
    case KeyAction::toggleKeyLine: console.toggleKeyLine(); break;
    case KeyAction::bell: console.beep(); break;
    case KeyAction::type: case KeyAction::enter: case KeyAction::insertOff: case KeyAction::breakRun:
    case KeyAction::ignore: break;
  }
}

}  // namespace

std::string editLine(Console& console, KeySource& keys) {
  EditLine line;
  for (;;) {
    if (!line.pending.empty() && !keys.keyWaiting()) placePending(console, line);
    Key key = awaitKey(console, keys, line.insertMode);
    KeyAction action = actionOf(key);
    if (action == KeyAction::type) {
      if (line.pending.size() == maxPendingCharacters) placePending(console, line);
      line.pending.push_back(static_cast<char>(key.code));
      continue;
    }
    placePending(console, line);
    if (action == KeyAction::enter || action == KeyAction::breakRun) {
      // The cursor runs over the rest of the line to its end.
      writeFrom(console, line, line.caret, line.lineText.size());
      if (action == KeyAction::breakRun) breakOffRun(console, keys);
      stepBack(console, line.lineText.size() - line.caret);
      return std::move(line.lineText);
    }
    if (endsInsertMode(action)) line.insertMode = false;
    apply(console, line, action);
  }
}

}  // namespace dirlume
