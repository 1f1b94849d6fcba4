// Fuzzing the keyboard path: any bytes as terminal input, decoded into keys
// and typed into the line editor on an in-memory console, line after line
// until the input runs out. The action of each key the editor actually
// received is read from the editor's own key table; what the action must do
// is modelled here, and each line is checked against the model: the line the
// editor gives, the bells, the key line, Enter and the break, the echo on the
// screen and the cursor, which must stay on the screen at every step. Whether
// an entry of the table is right is shown by the line editor's unit tests.
//
// Input layout: byte 0 picks the row (1-25) and byte 1 the column (1-80)
// where the first line starts; bit 0 of byte 2 starts every line there
// again instead of below the one before. The rest is bursts of keyboard
// bytes, each a length byte and that many bytes; between bursts there is a
// pause longer than any wait of the decoder, so an Esc at a burst's end is
// the Esc key itself. Typed-ahead bytes that are discarded are the rest of
// the current burst.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/display.h"
#include "console/key_table.h"
#include "console/keys.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "console/terminal_keys.h"
#include "errors/run_error.h"
#include "fuzz_require.h"

namespace {

using dirlume::Key;
using dirlume::fuzz::require;
using dirlume::KeyAction;

constexpr std::size_t headerSize = 3;
constexpr std::string_view hitAnyKey = "Hit any key to return to system";

// Thrown by the keyboard when the input is used up and a key is awaited.
struct InputExhausted {};

class BurstInput final : public dirlume::TerminalInput {
 public:
  BurstInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  int readByte(int timeoutMilliseconds) override {
    for (;;) {
      if (position_ < burstEnd_) return data_[position_++];
      // The pause after a burst: a look without waiting sees nothing, a
      // timed wait ends in it, an endless one outlasts it.
      if (timeoutMilliseconds == 0) return -1;
      if (position_ >= size_) {
        if (timeoutMilliseconds < 0) throw InputExhausted{};
        return -1;
      }
      std::size_t length = data_[position_++];
      burstEnd_ = std::min(size_, position_ + length);
      if (timeoutMilliseconds > 0) return -1;
    }
  }

  void discardInput() override { position_ = burstEnd_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = headerSize;
  std::size_t burstEnd_ = headerSize;
};

// Shows nothing; counts bells and checks the cursor at every step.
class CheckingDisplay final : public dirlume::Display {
 public:
  void refresh(const dirlume::Screen& screen) override {
    require(screen.cursor.row >= 1 && screen.cursor.row <= dirlume::screenRows, "cursor row 1-25 at every step", 1,
            screen.cursor.row);
    require(screen.cursor.column >= 1 && screen.cursor.column <= dirlume::pendingWrapColumn,
            "cursor column 1-81 at every step", 1, screen.cursor.column);
  }
  void beep() override { ++beeps; }
  void finish(const dirlume::Screen&) override { require(false, "finish is not called while editing"); }

  long long beeps = 0;
};

// The keys that leave the line in overwrite mode.
bool leavesOverwrite(KeyAction action) {
  switch (action) {
    case KeyAction::enter: case KeyAction::erase: case KeyAction::left: case KeyAction::right:
    case KeyAction::home: case KeyAction::end: case KeyAction::wordLeft: case KeyAction::wordRight:
    case KeyAction::deleteToEnd: case KeyAction::insertOff: return true;
    default: return false;
  }
}

bool isWordCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The edit line as the actions of the keys say it must be, fed with every
// key the editor reads and every answer to its look for waiting keys.
class LineModel {
 public:
  enum class State { editing, entered, breakSeen, breakAcknowledged };

  // Nothing waiting: the pending characters go into the line before the wait.
  void keyWaitingAnswered(bool waiting) {
    looked_ = true;
    if (!waiting) placePending();
  }

  void keyRead(Key key) {
    if (state_ == State::breakSeen) {
      state_ = State::breakAcknowledged;
      return;
    }
    require(state_ == State::editing, "no key is read after Enter or the break's key");
    require(pending_.empty() || looked_, "a look for waiting keys before each wait with characters pending");
    looked_ = false;
    KeyAction action = dirlume::actionOf(key);
    if (action == KeyAction::type) {
      if (pending_.size() == dirlume::maxPendingCharacters) placePending();
      pending_.push_back(static_cast<char>(key.code));
      return;
    }
    placePending();
    if (leavesOverwrite(action)) insertMode_ = false;
    apply(action);
  }

  State state() const { return state_; }
  const std::string& text() const { return text_; }
  std::size_t caret() const { return caret_; }
  long long beeps() const { return beeps_; }
  long long keyLineToggles() const { return keyLineToggles_; }

 private:
  void place(const std::string& characters) {
    if (characters.empty()) return;
    std::size_t n = characters.size();
    std::size_t newLength = insertMode_ ? text_.size() + n : std::max(text_.size(), caret_ + n);
    if (newLength > dirlume::maxLineLength) {
      ++beeps_;
      return;
    }
    if (insertMode_) {
      text_.insert(caret_, characters);
    } else {
      text_.replace(caret_, std::min(n, text_.size() - caret_), characters);
    }
    caret_ += n;
  }

  void placePending() {
    place(pending_);
    pending_.clear();
  }

  void apply(KeyAction action) {
    switch (action) {
      case KeyAction::enter: state_ = State::entered; break;
      case KeyAction::breakRun: state_ = State::breakSeen; break;
      case KeyAction::erase:
        text_.clear();
        caret_ = 0;
        break;
      case KeyAction::backspace:
        if (text_.empty()) break;
        if (caret_ == 0) {
          text_.erase(0, 1);
        } else {
          text_.erase(--caret_, 1);
        }
        break;
      case KeyAction::deleteAtCaret:
        if (caret_ < text_.size()) text_.erase(caret_, 1);
        break;
      case KeyAction::left:
        if (caret_ > 0) --caret_;
        break;
      case KeyAction::right:
        if (caret_ < text_.size()) {
          ++caret_;
        } else {
          place(" ");
        }
        break;
      case KeyAction::home: caret_ = 0; break;
      case KeyAction::end: caret_ = text_.size(); break;
      case KeyAction::wordLeft:
        while (caret_ > 0 && !isWordCharacter(text_[caret_ - 1])) --caret_;
        while (caret_ > 0 && isWordCharacter(text_[caret_ - 1])) --caret_;
        break;
      case KeyAction::wordRight:
        while (caret_ < text_.size() && isWordCharacter(text_[caret_])) ++caret_;
        while (caret_ < text_.size() && !isWordCharacter(text_[caret_])) ++caret_;
        break;
      case KeyAction::deleteToEnd: text_.erase(caret_); break;
      case KeyAction::toggleInsert: insertMode_ = !insertMode_; break;
      case KeyAction::tab: place(std::string(8 - caret_ % 8, ' ')); break;
      case KeyAction::toggleKeyLine: ++keyLineToggles_; break;
      case KeyAction::bell: ++beeps_; break;
      case KeyAction::insertOff: case KeyAction::ignore: case KeyAction::type: break;
    }
  }

  State state_ = State::editing;
  std::string text_;
  std::size_t caret_ = 0;
  bool insertMode_ = false;
  std::string pending_;
  bool looked_ = false;
  long long beeps_ = 0;
  long long keyLineToggles_ = 0;
};

// The terminal's keys as the editor sees them, each one also shown to the
// model. The break's pause takes no time here.
class ObservedKeys final : public dirlume::KeySource {
 public:
  explicit ObservedKeys(dirlume::TerminalInput& input) : keys_(input) {}

  Key readKey() override {
    Key key = keys_.readKey();
    model->keyRead(key);
    return key;
  }
  bool keyWaiting() override {
    bool waiting = keys_.keyWaiting();
    model->keyWaitingAnswered(waiting);
    return waiting;
  }
  void discardTypeahead() override { keys_.discardTypeahead(); }
  void pause(std::chrono::milliseconds) override {}

  LineModel* model = nullptr;

 private:
  dirlume::TerminalKeys keys_;
};

// Cells counted from row 1, column 1; the pending wrap of a row is the
// first cell of the next.
int cellOffset(dirlume::CursorPlace place) {
  return (place.row - 1) * dirlume::screenColumns + place.column - 1;
}

void checkCursorOnScreen(const dirlume::Console& console) {
  dirlume::CursorPlace cursor = console.cursorPosition();
  require(cursor.row >= 1 && cursor.row <= dirlume::screenRows, "cursor row 1-25 after a line", 1, cursor.row);
  require(cursor.column >= 1 && cursor.column <= dirlume::pendingWrapColumn, "cursor column 1-81 after a line", 1,
          cursor.column);
  require(console.screen().mark == dirlume::CursorMark::hidden, "cursor mark hidden after a line");
}

// A line that ended with Enter: its text, and, when it cannot have scrolled
// the screen, its echo and the cursor on the cell of the caret.
void checkEnteredLine(const dirlume::Console& console, const LineModel& model, const std::string& line,
                      dirlume::CursorPlace start) {
  require(model.state() == LineModel::State::entered, "a line given back only after Enter");
  require(line.size() <= dirlume::maxLineLength, "line at most 255 characters",
          static_cast<long long>(dirlume::maxLineLength),
          static_cast<long long>(line.size()));
  require(line.find(static_cast<char>(dirlume::nulCode)) == std::string::npos &&
              line.find(static_cast<char>(dirlume::superscriptTwoCode)) == std::string::npos,
          "no code 0 or 253 in a line");
  require(std::all_of(line.begin(), line.end(),
                      [](char c) { return dirlume::typesCharacter(static_cast<std::uint8_t>(c)); }),
          "only codes that type a character in a line");
  require(line == model.text(), "the line the keys' actions give", static_cast<long long>(model.text().size()),
          static_cast<long long>(line.size()));
  // The longest line and the blank after it, without reaching row 24's end.
  const int startOffset = cellOffset(start);
  const int viewPortCells = 24 * dirlume::screenColumns;
  if (start.row > 24 || startOffset + static_cast<int>(dirlume::maxLineLength) + 1 >= viewPortCells) return;
  for (std::size_t i = 0; i < line.size(); ++i) {
    int offset = startOffset + static_cast<int>(i);
    const dirlume::Cell& cell = console.screen().cells[static_cast<std::size_t>(offset)];
    require(cell.code == static_cast<std::uint8_t>(line[i]), "echo of the line on the screen",
            static_cast<unsigned char>(line[i]), cell.code);
  }
  require(cellOffset(console.cursorPosition()) == startOffset + static_cast<int>(model.caret()),
          "cursor on the caret's cell after Enter", startOffset + static_cast<long long>(model.caret()),
          cellOffset(console.cursorPosition()));
}

// After the break's key: the message at the start of the row above the cursor.
void checkBreak(const dirlume::Console& console, const LineModel& model) {
  require(model.state() == LineModel::State::breakAcknowledged, "a break only after Ctrl-C and one more key");
  dirlume::CursorPlace cursor = console.cursorPosition();
  require(cursor.column == 1 && cursor.row >= 2, "cursor at the start of a row after the break", 1, cursor.column);
  for (std::size_t i = 0; i < hitAnyKey.size(); ++i) {
    require(console.screen().at(cursor.row - 1, static_cast<int>(i) + 1).code ==
                static_cast<std::uint8_t>(hitAnyKey[i]),
            "the break message on the row above the cursor");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < headerSize) return 0;
  const dirlume::CursorPlace home{1 + data[0] % dirlume::screenRows, 1 + data[1] % dirlume::screenColumns};
  const bool startEveryLineAtHome = (data[2] & 1) != 0;

  CheckingDisplay display;
  dirlume::Console console(display);
  console.clear();
  console.locate(home.row, home.column);
  BurstInput input(data, size);
  ObservedKeys keys(input);
  long long keyLineToggles = 0;

  for (;;) {
    LineModel model;
    keys.model = &model;
    const dirlume::CursorPlace start = console.cursorPosition();
    const long long beepsBefore = display.beeps;
    bool exhausted = false;
    try {
      std::string line = dirlume::editLine(console, keys);
      checkEnteredLine(console, model, line, start);
      checkCursorOnScreen(console);
      console.lineEnd();
    } catch (const dirlume::BreakRequested&) {
      checkBreak(console, model);
    } catch (const InputExhausted&) {
      require(model.state() == LineModel::State::editing || model.state() == LineModel::State::breakSeen,
              "input runs out only while a key is awaited");
      exhausted = true;
    } catch (const dirlume::RunError& error) {
      // The editor only writes and steps back, which cannot fail.
      require(false, "no run-time error while editing", 0, error.number());
    }
    checkCursorOnScreen(console);
    require(display.beeps - beepsBefore == model.beeps(), "one bell per bell key and refused batch", model.beeps(),
            display.beeps - beepsBefore);
    keyLineToggles += model.keyLineToggles();
    require(console.keyLineShown() == (keyLineToggles % 2 == 1), "key line shown after an odd number of Ctrl-T");
    keys.model = nullptr;
    if (exhausted) break;
    // Row 25 cannot be located while the key line stands there.
    if (startEveryLineAtHome && !(home.row == dirlume::screenRows && console.keyLineShown())) {
      console.locate(home.row, home.column);
    }
  }
  return 0;
}
