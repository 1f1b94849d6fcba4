/*
 * Exercises readAnswer, which edits a line on the console from a given row and column until Enter
 * and returns its single value. Each test queues its keys first, because the call reads them all
 * before it returns, and then checks the value, the cells and the cursor. A line with more than
 * one value is refused and typed again under "Redo from start". Ctrl-C leaves through
 * BreakRequested, and a position off the screen raises an error before a key is read.
 */
#include "console/field_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "errors/run_error.h"
#include "support/cell_codes.h"
#include "support/raised_error.h"
#include "support/recording_display.h"
#include "support/scripted_keys.h"

namespace dirlume {
namespace {

class ReadAnswerTest : public ::testing::Test {
 protected:
  std::string cells(int row, int column, int count) const { return cellCodes(console.screen(), row, column, count); }

  RecordingDisplay display;
  Console console{display};
  ScriptedKeys keys;
};

struct PlaceCase {
  const char* name;
  std::vector<Key> keys;  // Enter follows
  std::string value;
  CursorPlace after;
};

TEST_F(ReadAnswerTest, GivesTheValueAndLeavesTheCursorBelowTheEnterRow) {
  // From column 30, 60 characters put 51 on row 4 and 9 on row 5. Home brings the cursor back to
  // row 4, so Enter ends on row 5, yet the value is still the whole line.
  std::vector<Key> wrappedThenHome = keysOf(std::string(60, 'w'));
  wrappedThenHome.push_back(namedKey(KeyKind::home));
  // Row 4 has 51 cells from column 30 on. After 50 characters the cursor still stands in column 80
  // of row 4; the 51st fills that cell and moves it to row 5, so Enter then leads to row 6.
  const std::vector<PlaceCase> cases = {
      {"empty line", {}, "", {5, 1}},
      {"blanks trimmed", keysOf("  hello  "), "hello", {5, 1}},
      {"50 characters fill row 4", keysOf(std::string(50, 'x')), std::string(50, 'x'), {5, 1}},
      {"51 characters: the cursor already showed on row 5", keysOf(std::string(51, 'y')), std::string(51, 'y'),
       {6, 1}},
      {"Enter on row 4 of a line wrapped onto row 5", wrappedThenHome, std::string(60, 'w'), {5, 1}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDisplay caseDisplay;
    Console caseConsole{caseDisplay};
    ScriptedKeys caseKeys;
    for (Key key : c.keys) caseKeys.type(key);
    caseKeys.type(enterKey);
    EXPECT_EQ(readAnswer(caseConsole, caseKeys, 4, 30), c.value);
    EXPECT_EQ(caseConsole.cursorPosition(), c.after);
    EXPECT_EQ(caseConsole.screen().mark, CursorMark::hidden);
    EXPECT_EQ(caseKeys.keysLeft(), 0u);
  }
}

TEST_F(ReadAnswerTest, NothingIsPrintedBeforeTheLine) {
  console.locate(4, 25);
  // The dots cover columns 25 to 35. Only columns 30 and 31 may change, which shows that no prompt
  // is printed and the rest of the row is not cleared.
  console.print(std::string(11, '.'));
  keys.type("ab").type(enterKey);
  EXPECT_EQ(readAnswer(console, keys, 4, 30), "ab");
  EXPECT_EQ(cells(4, 25, 11), ".....ab....");
}

TEST_F(ReadAnswerTest, LineWithMoreThanOneValueIsTypedAgainBelowRedoFromStart) {
  // Filler that reveals exactly which cells the refusal and the second line write.
  for (int row = 5; row <= 7; ++row) {
    console.locate(row, 1);
    console.print(std::string(20, '#'));
  }
  // Insert mode is switched on just before the line is refused, to show that it does not carry
  // over.
  keys.type("a,b").type(namedKey(KeyKind::insert)).type(enterKey);
  // The new line starts in overwrite mode.
  keys.type("xy").type(namedKey(KeyKind::home)).type("Z").type(enterKey);
  // Z typed over x gives "Zy"; in insert mode the value would be "Zxy".
  EXPECT_EQ(readAnswer(console, keys, 4, 30), "Zy");
  EXPECT_EQ(cells(4, 30, 3), "a,b");
  // Enter moves the cursor to row 5, which stays untouched; the message goes to row 6 and the new
  // line starts on row 7.
  EXPECT_EQ(cells(5, 1, 20), std::string(20, '#'));
  EXPECT_EQ(cells(6, 1, 20), "Redo from start#####");
  EXPECT_EQ(cells(7, 1, 3), "Zy#");
  EXPECT_EQ(console.cursorPosition(), (CursorPlace{8, 1}));
  EXPECT_EQ(keys.keysLeft(), 0u);
}

TEST_F(ReadAnswerTest, EveryRefusedLineIsRefusedAgainUntilOneValueComes) {
  // Each refusal moves the input down three rows, from 4 to 7 to 10. Blanks after the closing
  // quote are no second value, so the third line is accepted.
  keys.type("\"abc\" x").type(enterKey).type("1,2").type(enterKey).type("\"abc\"  ").type(enterKey);
  EXPECT_EQ(readAnswer(console, keys, 4, 30), "abc");
  EXPECT_EQ(cells(6, 1, 15), "Redo from start");
  EXPECT_EQ(cells(9, 1, 15), "Redo from start");
  EXPECT_EQ(cells(10, 1, 7), "\"abc\"  ");
  EXPECT_EQ(console.cursorPosition(), (CursorPlace{11, 1}));
}

TEST_F(ReadAnswerTest, PositionOffTheScreenRaisesError5BeforeAnyKeyIsRead) {
  struct Position {
    int row;
    int column;
    bool keyLineShown;
  };
  const std::vector<Position> positions = {
      {0, 30, false}, {26, 30, false}, {4, 0, false}, {4, 81, false}, {-1, -1, false}, {25, 1, true},
  };
  for (const Position& p : positions) {
    SCOPED_TRACE(std::to_string(p.row) + "," + std::to_string(p.column));
    RecordingDisplay caseDisplay;
    Console caseConsole{caseDisplay};
    // Row 25 is off limits only while the key line is shown.
    if (p.keyLineShown) caseConsole.toggleKeyLine();
    // Enter is ready to be read, so a count of zero keys read shows that the position is checked
    // first.
    ScriptedKeys caseKeys{enterKey};
    EXPECT_EQ(errorOf([&] { readAnswer(caseConsole, caseKeys, p.row, p.column); }), illegalFunctionCall);
    EXPECT_EQ(caseKeys.keysRead(), 0u);
    EXPECT_EQ(caseConsole.cursorPosition(), (CursorPlace{1, 1}));
  }
}

TEST_F(ReadAnswerTest, BreakEndsTheAnswerWithTheBreakWordAndTheKeyPrompt) {
  struct Shown {
    int row;
    int column;
    std::string cells;
  };
  struct Case {
    const char* name;
    std::string typed;  // Ctrl-C and then "k" follow
    std::vector<Shown> shown;
    CursorPlace cursor;
  };
  const std::vector<Case> cases = {
      {"the break word after the typed text", "abc",
       {{4, 30, "abc*Break*"}, {5, 1, "Hit any key to return to system"}}, {6, 1}},
      // 47 characters from column 30 end in column 76: "*Bre" fills the row.
      {"the break word runs on from the end of the line into the next row", std::string(47, 'a'),
       {{4, 74, "aaa*Bre"}, {5, 1, "ak* "}, {6, 1, "Hit any key to return to system"}}, {7, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDisplay caseDisplay;
    Console caseConsole{caseDisplay};
    ScriptedKeys caseKeys;
    // The "k" answers the key prompt that follows the break word; the exception comes only after
    // that.
    caseKeys.type(c.typed).type(characterKey(3)).type("k");
    EXPECT_THROW(readAnswer(caseConsole, caseKeys, 4, 30), BreakRequested);
    for (const Shown& shown : c.shown) {
      // The length of the expected text sets how many cells are compared, so the blank in "ak* "
      // also checks the cell after the break word.
      EXPECT_EQ(cellCodes(caseConsole.screen(), shown.row, shown.column, static_cast<int>(shown.cells.size())),
                shown.cells)
          << "row " << shown.row << ", column " << shown.column;
    }
    EXPECT_EQ(caseConsole.cursorPosition(), c.cursor);
  }
}

}  // namespace
}  // namespace dirlume
