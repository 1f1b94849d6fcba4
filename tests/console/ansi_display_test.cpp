#include "console/ansi_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/entry_form.h"
#include "console/field_input.h"
#include "text/ansi_sequences.h"
#include "text/cp437.h"
#include "support/scripted_keys.h"

namespace dirlume {
namespace {

struct RecordingOutput : TerminalOutput {
  void write(std::string_view bytes) override { writes.emplace_back(bytes); }
  std::size_t totalBytes() const {
    std::size_t total = 0;
    for (const std::string& bytes : writes) total += bytes.size();
    return total;
  }
  std::vector<std::string> writes;
};

// Just enough of an xterm to replay what the display sends: cursor moves,
// the SGR parameters it uses, erase, the private modes, DECSCUSR, BEL and
// UTF-8 glyphs. Anything else is a test failure.
struct EmulatedTerminal {
  struct Pen {
    int foreground = 39;
    int background = 49;
    bool blink = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  struct Glyph {
    std::string text = " ";
    Pen pen{};
  };

  EmulatedTerminal() : glyphs(screenRows * screenColumns) {}

  Glyph& at(int row, int column) { return glyphs[static_cast<std::size_t>((row - 1) * screenColumns + column - 1)]; }

  void feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      unsigned char byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1b) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[');
        std::size_t end = i + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
        ASSERT_LT(end, bytes.size()) << "unterminated control sequence";
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
      } else if (byte == 0x07) {
        ++bells;
        ++i;
      } else {
        ASSERT_GE(byte, 0x20) << "control byte " << int{byte} << " sent as text";
        std::size_t length = byte < 0x80 ? 1 : byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
        ASSERT_LE(i + length, bytes.size());
        ASSERT_TRUE(autowrapOff) << "a glyph written with autowrap on";
        at(row, column) = Glyph{std::string(bytes.substr(i, length)), pen};
        if (column < screenColumns) ++column;
        i += length;
      }
    }
  }

  void control(std::string_view parameters, char final) {
    if (final == 'H') {
      std::size_t semicolon = parameters.find(';');
      ASSERT_NE(semicolon, std::string_view::npos) << "cursor move without a column";
      row = std::stoi(std::string(parameters.substr(0, semicolon)));
      column = std::stoi(std::string(parameters.substr(semicolon + 1)));
      ASSERT_TRUE(row >= 1 && row <= screenRows && column >= 1 && column <= screenColumns) << parameters;
    } else if (final == 'J') {
      ASSERT_EQ(parameters, "2");
      for (Glyph& glyph : glyphs) glyph = Glyph{" ", pen};
      ++clears;
    } else if (final == 'm') {
      std::size_t start = 0;
      while (start <= parameters.size()) {
        std::size_t end = parameters.find(';', start);
        if (end == std::string_view::npos) end = parameters.size();
        int value = std::stoi(std::string(parameters.substr(start, end - start)));
        if (value == 0) {
          pen = Pen{};
        } else if ((value >= 30 && value <= 37) || (value >= 90 && value <= 97)) {
          pen.foreground = value;
        } else if (value >= 40 && value <= 47) {
          pen.background = value;
        } else if (value == 5 || value == 25) {
          pen.blink = value == 5;
        } else {
          ADD_FAILURE() << "unexpected SGR " << value;
        }
        start = end + 1;
      }
    } else if (parameters == "?7" && (final == 'h' || final == 'l')) {
      autowrapOff = final == 'l';
    } else if (parameters == "?25" && (final == 'h' || final == 'l')) {
      cursorVisible = final == 'h';
    } else if (final == 'q' && parameters.size() == 2 && parameters[1] == ' ') {
      cursorShape = parameters[0] - '0';
    } else {
      ADD_FAILURE() << "unexpected control sequence ESC [" << parameters << final;
    }
  }

  std::vector<Glyph> glyphs;
  Pen pen{};
  int row = 1;
  int column = 1;
  bool autowrapOff = false;
  bool cursorVisible = true;
  int cursorShape = 0;
  int bells = 0;
  int clears = 0;
};

// Whether the emulated terminal shows `screen`: every glyph and colour, and
// the cursor as its mark says.
void expectShows(EmulatedTerminal& terminal, const Screen& screen) {
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      const EmulatedTerminal::Glyph& glyph = terminal.at(row, column);
      EmulatedTerminal::Pen pen{foregroundSgr(cell.attribute & 0x0f), backgroundSgr((cell.attribute >> 4) & 0x07),
                                (cell.attribute & 0x80) != 0};
      ASSERT_EQ(glyph.text, cp437Utf8(cell.code)) << "row " << row << ", column " << column;
      ASSERT_EQ(glyph.pen, pen) << "row " << row << ", column " << column;
    }
  }
  EXPECT_EQ(terminal.cursorVisible, screen.mark != CursorMark::hidden);
  if (screen.mark != CursorMark::hidden) {
    EXPECT_EQ(terminal.row, screen.cursor.row);
    EXPECT_EQ(terminal.column, std::min(screen.cursor.column, screenColumns));
    EXPECT_EQ(terminal.cursorShape, screen.mark == CursorMark::underline ? 4 : 2);
  }
}

class AnsiDisplayTest : public ::testing::Test {
 protected:
  // The display after its first refresh, with the recorded writes emptied.
  void drawFirst() {
    display.refresh(screen);
    output.writes.clear();
  }
  // The one write of a refresh of `screen`.
  std::string refreshed() {
    display.refresh(screen);
    EXPECT_LE(output.writes.size(), 1u);
    std::string bytes = output.writes.empty() ? std::string() : output.writes.front();
    output.writes.clear();
    return bytes;
  }

  RecordingOutput output;
  AnsiDisplay display{output};
  Screen screen;
};

TEST_F(AnsiDisplayTest, FirstRefreshClearsAndDrawsEveryCellInOneWrite) {
  screen.at(1, 1) = Cell{'D', 0x1e};
  screen.at(25, 80) = Cell{196, 0x07};
  display.refresh(screen);
  ASSERT_EQ(output.writes.size(), 1u);
  const std::string& bytes = output.writes.front();
  // Autowrap off and the cursor hidden before anything is drawn, then the
  // clear in the first cell's colours.
  EXPECT_EQ(bytes.rfind("\x1b[?7l\x1b[?25l\x1b[0;93;44m\x1b[2J", 0), 0u) << bytes.substr(0, 40);

  EmulatedTerminal terminal;
  for (auto& glyph : terminal.glyphs) glyph = EmulatedTerminal::Glyph{"#", {}};  // what was there before
  terminal.feed(bytes);
  EXPECT_EQ(terminal.clears, 1);
  expectShows(terminal, screen);
}

TEST_F(AnsiDisplayTest, RefreshWithoutChangeWritesNothing) {
  drawFirst();
  display.refresh(screen);
  screen.cursor = CursorPlace{12, 40};  // a hidden cursor is nothing to show
  display.refresh(screen);
  EXPECT_TRUE(output.writes.empty());

  screen.mark = CursorMark::underline;
  EXPECT_FALSE(refreshed().empty());
  EXPECT_EQ(refreshed(), "");
}

TEST_F(AnsiDisplayTest, OneChangedCellIsAMoveAColourAndTheGlyph) {
  drawFirst();
  screen.at(5, 10) = Cell{'A', 0x1e};
  EXPECT_EQ(refreshed(), "\x1b[5;10H\x1b[93;44mA");
  // Only the parts of the colour that change are sent; the terminal's cursor
  // already stands right of the last glyph.
  screen.at(5, 11) = Cell{'B', 0x9e};
  EXPECT_EQ(refreshed(), "\x1b[5mB");
  screen.at(5, 12) = Cell{'C', 0x9c};
  EXPECT_EQ(refreshed(), "\x1b[91mC");
  screen.at(5, 13) = Cell{'D', 0x07};
  EXPECT_EQ(refreshed(), "\x1b[37;40;25mD");
}

TEST_F(AnsiDisplayTest, ChangedRunsInARowNeedOneMoveEach) {
  drawFirst();
  for (int column = 10; column <= 12; ++column) screen.at(4, column).code = 'x';
  screen.at(4, 20).code = 'y';
  screen.at(6, 1).code = 'z';
  EXPECT_EQ(refreshed(), "\x1b[4;10Hxxx\x1b[4;20Hy\x1b[6;1Hz");
}

// From an unknown pen an attribute is sent whole: the reset, the foreground,
// the background and blinking, here before the clear.
TEST_F(AnsiDisplayTest, AnAttributeFromAnUnknownPenIsSentWhole) {
  struct Case {
    std::uint8_t attribute;
    std::string_view sgrAndClear;
  };
  const std::vector<Case> cases = {
      {0x07, "\x1b[0;37;40m\x1b[2J"},
      {0x1e, "\x1b[0;93;44m\x1b[2J"},
      {0x40, "\x1b[0;30;41m\x1b[2J"},
      {0xf8, "\x1b[0;90;47;5m\x1b[2J"},
  };
  for (const Case& c : cases) {
    RecordingOutput fresh;
    AnsiDisplay another(fresh);
    Screen blank;
    blank.at(1, 1).attribute = c.attribute;
    another.refresh(blank);
    EXPECT_NE(fresh.writes.at(0).find(c.sgrAndClear), std::string::npos) << "attribute " << int{c.attribute};
  }
}

TEST_F(AnsiDisplayTest, CodesShowAsTheirCodePage437Glyphs) {
  struct Case {
    std::uint8_t code;
    std::string_view glyph;
  };
  const std::vector<Case> cases = {
      {0, " "}, {1, "\u263a"}, {65, "A"}, {127, "\u2302"}, {176, "\u2591"}, {196, "\u2500"}, {218, "\u250c"},
  };
  drawFirst();
  for (const Case& c : cases) {
    screen.at(3, 3) = Cell{c.code, 0x07};
    EXPECT_EQ(refreshed(), "\x1b[3;3H" + std::string(c.glyph)) << "code " << int{c.code};
  }
}

TEST_F(AnsiDisplayTest, CursorMarksAndThePendingWrap) {
  drawFirst();
  screen.cursor = CursorPlace{7, 30};
  screen.mark = CursorMark::underline;
  EXPECT_EQ(refreshed(), "\x1b[7;30H\x1b[4 q\x1b[?25h");
  screen.cursor = CursorPlace{7, 31};
  EXPECT_EQ(refreshed(), "\x1b[7;31H");
  screen.mark = CursorMark::halfBlock;
  EXPECT_EQ(refreshed(), "\x1b[2 q\x1b[?25h");
  // A change elsewhere brings the visible cursor back to its place.
  screen.at(1, 1).code = 'q';
  EXPECT_EQ(refreshed(), "\x1b[1;1Hq\x1b[7;31H");
  // In the pending wrap the mark stands in column 80.
  screen.cursor = CursorPlace{9, pendingWrapColumn};
  EXPECT_EQ(refreshed(), "\x1b[9;80H");
  screen.cursor = CursorPlace{9, 80};
  EXPECT_EQ(refreshed(), "");
  screen.mark = CursorMark::hidden;
  EXPECT_EQ(refreshed(), "\x1b[?25l");
}

// After the terminal has lost what it showed, a repaint brings back every
// cell, the colours, and the cursor with its mark, whatever the terminal's
// pen and cursor were left as.
TEST_F(AnsiDisplayTest, RepaintDrawsEverythingAgainInOneWrite) {
  screen.at(1, 1) = Cell{'D', 0x1e};
  screen.at(12, 40) = Cell{'x', 0x9c};
  screen.cursor = CursorPlace{4, 30};
  screen.mark = CursorMark::underline;
  EmulatedTerminal terminal;
  terminal.feed(refreshed());

  for (auto& glyph : terminal.glyphs) glyph = EmulatedTerminal::Glyph{"#", {}};
  terminal.feed("\x1b[0;31m\x1b[1;1H\x1b[?25l\x1b[0 q");
  display.repaint(screen);
  ASSERT_EQ(output.writes.size(), 1u);
  terminal.feed(output.writes.front());
  output.writes.clear();
  EXPECT_EQ(terminal.clears, 2);
  expectShows(terminal, screen);
  EXPECT_EQ((CursorPlace{terminal.row, terminal.column}), screen.cursor);
  EXPECT_TRUE(terminal.cursorVisible);
  EXPECT_EQ(terminal.cursorShape, 4);
  // Afterwards only changes are sent again.
  EXPECT_EQ(refreshed(), "");
}

TEST_F(AnsiDisplayTest, FinishLeavesTheScreenAndGivesTheTerminalBack) {
  drawFirst();
  screen.mark = CursorMark::underline;
  screen.cursor = CursorPlace{4, 30};
  display.refresh(screen);
  output.writes.clear();

  screen.at(15, 1) = Cell{'!', 0x1e};
  screen.cursor = CursorPlace{15, pendingWrapColumn};
  display.finish(screen);
  ASSERT_EQ(output.writes.size(), 1u);
  EXPECT_EQ(output.writes.front(), "\x1b[15;1H\x1b[93;44m!\x1b[0m\x1b[15;80H\x1b[0 q\x1b[?25h\x1b[?7h");
}

// The bytes written when the terminal is given back without a finish, as on
// a fatal signal: whatever the model left, the terminal's own state returns.
TEST(AnsiRestoreBytes, GiveTheTerminalItsOwnStateBack) {
  EXPECT_EQ(ansiRestoreBytes, "\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h");
  EmulatedTerminal terminal;
  terminal.feed("\x1b[?7l\x1b[0;93;44;5m\x1b[4 q\x1b[?25l");
  terminal.feed(ansiRestoreBytes);
  EXPECT_FALSE(terminal.autowrapOff);
  EXPECT_EQ(terminal.pen, EmulatedTerminal::Pen{});
  EXPECT_EQ(terminal.cursorShape, 0);
  EXPECT_TRUE(terminal.cursorVisible);
}

TEST_F(AnsiDisplayTest, BeepIsTheBell) {
  display.beep();
  EXPECT_EQ(output.writes, std::vector<std::string>{"\a"});
}

// Random changes of cells, cursor and mark, refreshed one after another: the
// terminal always shows the model, one write at most per refresh.
TEST_F(AnsiDisplayTest, TerminalFollowsTheModelThroughRandomChanges) {
  std::mt19937 random(2026);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  EmulatedTerminal terminal;
  for (int round = 0; round < 300; ++round) {
    int changes = pick(0, 3) == 0 ? 0 : pick(1, round % 50 == 0 ? 2000 : 12);
    for (int i = 0; i < changes; ++i) {
      int row = pick(1, screenRows);
      int column = pick(1, screenColumns);
      // Runs of neighbours as well as scattered cells.
      for (int run = pick(1, 6); run > 0 && column <= screenColumns; --run, ++column) {
        screen.at(row, column) = Cell{static_cast<std::uint8_t>(pick(0, 255)), static_cast<std::uint8_t>(pick(0, 255))};
      }
    }
    if (pick(0, 2) == 0) screen.cursor = CursorPlace{pick(1, screenRows), pick(1, pendingWrapColumn)};
    if (pick(0, 5) == 0) screen.mark = static_cast<CursorMark>(pick(0, 2));
    display.refresh(screen);
    ASSERT_LE(output.writes.size(), 1u);
    for (const std::string& bytes : output.writes) terminal.feed(bytes);
    output.writes.clear();
    ASSERT_NO_FATAL_FAILURE(expectShows(terminal, screen)) << "round " << round;
  }
}

// What the entry form costs the terminal: the whole clear-and-draw, and one
// more typed character in an answer.
TEST(AnsiDisplayCost, FormIsSmallAndATypedCharacterIsCheap) {
  RecordingOutput output;
  AnsiDisplay display(output);
  Console console(display);
  console.clear();
  showEntryForm(console);
  std::size_t formBytes = output.totalBytes();
  RecordProperty("formBytes", static_cast<int>(formBytes));
  std::printf("clear and entry form: %zu bytes\n", formBytes);
  EXPECT_LT(formBytes, 20000u);

  // The same answer typed with and without one more character: the
  // difference is what that character cost.
  auto answerCost = [&](std::string_view typed) {
    RecordingOutput answerOutput;
    AnsiDisplay answerDisplay(answerOutput);
    Console answerConsole(answerDisplay);
    answerConsole.clear();
    showEntryForm(answerConsole);
    std::size_t before = answerOutput.totalBytes();
    ScriptedKeys keys;
    keys.type(typed).type(enterKey);
    readAnswer(answerConsole, keys, 4, 30);
    return answerOutput.totalBytes() - before;
  };
  std::size_t characterBytes = answerCost("listing.txt") - answerCost("listing.tx");
  RecordProperty("typedCharacterBytes", static_cast<int>(characterBytes));
  std::printf("one typed character: %zu bytes\n", characterBytes);
  EXPECT_GT(characterBytes, 0u);
  EXPECT_LE(characterBytes, 48u);
}

}  // namespace
}  // namespace dirlume
