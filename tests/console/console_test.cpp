/*
 * Drives a Console that draws on a recording display and checks the resulting screen of 25 rows by
 * 80 columns: wrapping, scrolling, colours, cursor moves and the key line. Most tests place the
 * cursor, print, and then read rows back as text or single cells with their attribute; rows and
 * columns count from 1. A cursor column of 81 stands for a full row whose wrap is still pending, a
 * state several tests depend on. Later tests compare the display's copy with the console's own
 * screen and turn a bare Screen into UTF-8 text.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/screen_text.h"
#include "errors/run_error.h"
#include "support/recording_display.h"
#include "support/raised_error.h"

namespace dirlume {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  // Leaves blank cells and the cursor at row 1, column 1. The colour is not set here, so tests
  // that expect attribute 7 rely on the console's initial colour.
  void SetUp() override { console.clear(); }

  // Puts the row number's last digit in column 1 of rows 1 to 24 and "key"
  // on row 25, so that a scroll shows where every row went.
  void markRows() {
    // Uses print rather than printLine because a line end on row 24 would scroll the marks away.
    // Row 1 shows 1 and row 24 shows 4, so after one scroll row 1 reads 2 and row 23 reads 4.
    for (int row = 1; row <= 24; ++row) {
      console.locate(row, 1);
      console.print(std::string(1, static_cast<char>('0' + row % 10)));
    }
    console.locate(25, 1);
    console.print("key");
  }

  const Screen& screen() const { return console.screen(); }
  CursorPlace cursor() const { return console.cursorPosition(); }

  RecordingDisplay display;
  // Must stay below display: members are initialized in declaration order, and the console is
  // built from the display.
  Console console{display};
};

TEST_F(ConsoleTest, FullRowThenLineEndMovesDownOneRow) {
  console.locate(3, 1);
  // The 80 dashes fill row 3 and leave the wrap pending. The line end uses up that wrap, so the
  // cursor lands on row 4 and no empty row appears between two full lines.
  console.printLine(std::string(80, '-'));
  EXPECT_EQ(rowText(screen(), 3), std::string(80, '-'));
  EXPECT_EQ(cursor(), (CursorPlace{4, 1}));
  console.printLine("");
  EXPECT_EQ(cursor(), (CursorPlace{5, 1}));
  EXPECT_EQ(rowText(screen(), 4), "");
}

TEST_F(ConsoleTest, PendingWrapIsResolvedByTheNextCharacter) {
  console.locate(9, 1);
  console.print(std::string(80, 'a'));
  // Column 81 is the pending wrap: the row is full, but the cursor has not gone down yet. Only the
  // next character moves it, so "b" lands in column 1 of row 10.
  EXPECT_EQ(cursor(), (CursorPlace{9, 81}));
  console.print("");  // an empty text never ends the line
  EXPECT_EQ(cursor(), (CursorPlace{9, 81}));
  console.print("b");
  EXPECT_EQ(screen().at(10, 1).code, 'b');
  EXPECT_EQ(cursor(), (CursorPlace{10, 2}));

  // putChar has to follow the same wrap rule as print.
  console.locate(12, 80);
  console.putChar('x');
  EXPECT_EQ(cursor(), (CursorPlace{12, 81}));
  console.putChar('y');
  EXPECT_EQ(rowText(screen(), 12), std::string(79, ' ') + "x");
  EXPECT_EQ(rowText(screen(), 13), "y");
  EXPECT_EQ(cursor(), (CursorPlace{13, 2}));
}

TEST_F(ConsoleTest, TextTooLongForTheRoomLeftStartsOnTheNextRow) {
  struct Case {
    int column;
    std::string text;
    std::string row10;
    std::string row11;
    CursorPlace after;
  };
  // From column 75 there are six cells left. "abcdef" fills them exactly and ends at column 81;
  // "abcdefg" needs seven, so the whole text moves to row 11 and the cursor stops in column 8.
  const std::vector<Case> cases = {
      {75, "abcdef", std::string(74, ' ') + "abcdef", "", {10, 81}},
      {75, "abcdefg", "", "abcdefg", {11, 8}},
      // From column 1 nothing is moved: the text runs on into the next row.
      {1, std::string(85, 'z'), std::string(80, 'z'), "zzzzz", {11, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    console.clear();
    console.locate(10, c.column);
    console.print(c.text);
    EXPECT_EQ(rowText(screen(), 10), c.row10);
    EXPECT_EQ(rowText(screen(), 11), c.row11);
    EXPECT_EQ(cursor(), c.after);
  }
}

TEST_F(ConsoleTest, LineEndOnRow24ScrollsTheViewPortOnly) {
  markRows();
  // Set after markRows, so the marks keep attribute 7 while "end" gets 0x1E. The scroll must carry
  // each cell's attribute along with its character.
  console.setColor(14, 1);
  console.locate(24, 5);
  console.printLine("end");
  EXPECT_EQ(cursor(), (CursorPlace{24, 1}));
  EXPECT_EQ(rowText(screen(), 1), "2");
  EXPECT_EQ(rowText(screen(), 22), "3");
  EXPECT_EQ(rowText(screen(), 23), "4   end");
  EXPECT_EQ(screen().at(23, 5).attribute, 0x1E);
  EXPECT_EQ(screen().at(23, 1).attribute, 7);
  // The row that the scroll opens is filled with blanks in the current colour, not in the colour
  // of the text that stood there.
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(screen().at(24, column), (Cell{32, 0x1E}));
  EXPECT_EQ(rowText(screen(), 25), "key");
}

TEST_F(ConsoleTest, LineEndOnRow25GoesToRow24AndScrolls) {
  markRows();
  console.locate(25, 10);
  console.print("abc");
  // Row 25 does not scroll. A line end there scrolls rows 1 to 24 and puts the cursor on the
  // emptied row 24, so row 25 keeps both its old text and "abc".
  console.lineEnd();
  EXPECT_EQ(cursor(), (CursorPlace{24, 1}));
  EXPECT_EQ(rowText(screen(), 23), "4");
  EXPECT_EQ(rowText(screen(), 24), "");
  EXPECT_EQ(rowText(screen(), 25), "key      abc");
}

TEST_F(ConsoleTest, PendingWrapOnRow24ScrollsBeforeTheNextCharacter) {
  markRows();
  console.locate(24, 80);
  // Filling column 80 only leaves the wrap pending, so nothing has scrolled yet. The scroll
  // happens when "y" needs a cell.
  console.print("x");
  EXPECT_EQ(rowText(screen(), 24), "4" + std::string(78, ' ') + "x");
  console.print("y");
  EXPECT_EQ(rowText(screen(), 23), "4" + std::string(78, ' ') + "x");
  EXPECT_EQ(rowText(screen(), 24), "y");
  EXPECT_EQ(rowText(screen(), 25), "key");
}

TEST_F(ConsoleTest, OutOfRangeLocateAndSetColorRaiseError5AndChangeNothing) {
  struct Case {
    const char* name;
    // Row 25 is refused only while the key line occupies it; the end of this test shows that it is
    // accepted otherwise.
    bool keyLine;
    std::function<void(Console&)> call;
  };
  const std::vector<Case> refused = {
      {"locate(0, 1)", false, [](Console& c) { c.locate(0, 1); }},
      {"locate(-1, 5)", false, [](Console& c) { c.locate(-1, 5); }},
      {"locate(26, 1)", false, [](Console& c) { c.locate(26, 1); }},
      {"locate(1, 0)", false, [](Console& c) { c.locate(1, 0); }},
      {"locate(1, 81)", false, [](Console& c) { c.locate(1, 81); }},
      {"locate(25, 1) with the key line", true, [](Console& c) { c.locate(25, 1); }},
      {"setColor(32, 0)", false, [](Console& c) { c.setColor(32, 0); }},
      {"setColor(7, 16)", false, [](Console& c) { c.setColor(7, 16); }},
      {"setColor(-1, 0)", false, [](Console& c) { c.setColor(-1, 0); }},
      {"setColor(0, -1)", false, [](Console& c) { c.setColor(0, -1); }},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    // A separate console for each case keeps the key line and colour of one case out of the next.
    RecordingDisplay freshDisplay;
    Console fresh{freshDisplay};
    fresh.clear();
    if (c.keyLine) fresh.toggleKeyLine();
    fresh.setColor(3, 5);
    fresh.locate(6, 7);
    // Taken after the setup calls, so the later comparison shows that the refused call itself did
    // not refresh the display.
    int refreshes = freshDisplay.refreshCount;
    EXPECT_EQ(errorOf([&] { c.call(fresh); }), illegalFunctionCall);
    EXPECT_EQ(fresh.cursorPosition(), (CursorPlace{6, 7}));
    // Colour 3 on 5 is 5 * 16 + 3 = 0x53, the value from before the refused call.
    EXPECT_EQ(fresh.attribute(), 0x53);
    EXPECT_EQ(freshDisplay.refreshCount, refreshes);
  }

  // These are the outermost accepted values: row 25 without the key line, foreground 31,
  // background 15 and column 80.
  console.locate(25, 1);
  console.setColor(31, 15);
  console.locate(24, 80);
  EXPECT_EQ(cursor(), (CursorPlace{24, 80}));
  EXPECT_EQ(console.attribute(), 0xFF);
}

TEST_F(ConsoleTest, ColorArithmetic) {
  struct Case {
    int foreground, background;
    std::uint8_t attribute;
  };
  // The attribute is the foreground modulo 16, plus 16 times the background modulo 8, plus 128
  // when the foreground is 16 or more. For 20 on 3 that is 4 + 48 + 128 = 180, or 0xB4; background
  // 9 counts as 1, so 14 on 9 equals 14 on 1.
  const std::vector<Case> cases = {
      {7, 0, 0x07},   {14, 9, 0x1E},  {14, 1, 0x1E},  {8, 8, 0x08},   {15, 15, 0x7F},
      {0, 12, 0x40},  {16, 0, 0x80},  {20, 3, 0xB4},  {31, 15, 0xFF}, {30, 9, 0x9E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.foreground << " on " << c.background);
    console.setColor(c.foreground, c.background);
    EXPECT_EQ(console.attribute(), c.attribute);
  }
}

TEST_F(ConsoleTest, CellsKeepTheirColourAndClearUsesTheCurrentOne) {
  console.locate(2, 3);
  console.print("a");
  // Affects only what is written from here on: "a" keeps 0x07, while "b" gets 4 * 16 + 10 = 0x4A.
  console.setColor(10, 4);
  console.print("b");
  EXPECT_EQ(screen().at(2, 3), (Cell{'a', 0x07}));
  EXPECT_EQ(screen().at(2, 4), (Cell{'b', 0x4A}));

  console.setColor(14, 9);
  console.clear();
  // ASSERT_EQ stops at the first wrong cell, so a faulty clear does not report a failure for each
  // cell of the screen.
  for (const Cell& cell : screen().cells) ASSERT_EQ(cell, (Cell{32, 0x1E}));
  EXPECT_EQ(cursor(), (CursorPlace{1, 1}));
}

TEST_F(ConsoleTest, PrintNumberWritesItsTextAndOneBlank) {
  console.setColor(14, 1);
  console.locate(7, 29);
  // A positive number has a blank in the place of its sign and another one after it, so 2 takes
  // columns 29 to 31. The cells on both sides keep 0x07, and the true argument ends the line.
  console.printNumber(std::int16_t{2}, true);
  EXPECT_EQ(screen().at(7, 28), (Cell{' ', 0x07}));
  EXPECT_EQ(screen().at(7, 29), (Cell{' ', 0x1E}));
  EXPECT_EQ(screen().at(7, 30), (Cell{'2', 0x1E}));
  EXPECT_EQ(screen().at(7, 31), (Cell{' ', 0x1E}));
  EXPECT_EQ(screen().at(7, 32), (Cell{' ', 0x07}));
  EXPECT_EQ(cursor(), (CursorPlace{8, 1}));

  console.locate(9, 1);
  console.print("(");
  // The minus sign takes the place of the leading blank, and the blank after the number stays.
  console.printNumber(std::int16_t{-7}, false);
  console.print(")");
  EXPECT_EQ(rowText(screen(), 9), "(-7 )");

  // Number and blank are one text: " 2.5 " does not fit in the four cells
  // left from column 77, so all of it goes to the next row.
  console.locate(12, 77);
  console.printNumber(2.5F, false);
  EXPECT_EQ(rowText(screen(), 12), "");
  // rowText drops trailing blanks, so the fifth character shows only in the cursor, which stands
  // in column 6.
  EXPECT_EQ(rowText(screen(), 13), " 2.5");
  EXPECT_EQ(cursor(), (CursorPlace{13, 6}));
}

TEST_F(ConsoleTest, StepBackMovesOnlyTheCursor) {
  console.locate(6, 1);
  console.print("q");
  // A copy is needed because screen() returns a reference, which would follow the later changes.
  Screen before = screen();
  console.locate(6, 1);
  // From column 1 the step goes to column 80 of the row above.
  console.stepBack();
  EXPECT_EQ(cursor(), (CursorPlace{5, 80}));
  console.stepBack();
  EXPECT_EQ(cursor(), (CursorPlace{5, 79}));
  // Compares the cells alone, since the cursor is part of the screen and has moved.
  EXPECT_EQ(screen().cells, before.cells);

  console.locate(8, 1);
  console.print(std::string(80, 'w'));
  // Stepping back from the pending column 81 gives column 80 of the same row, so the wrap is no
  // longer pending.
  console.stepBack();
  EXPECT_EQ(cursor(), (CursorPlace{8, 80}));
}

TEST_F(ConsoleTest, KeyLineIsDrawnOnRow25WithoutMovingTheCursor) {
  // The labels start eight columns apart: 1 in column 1, 2 in column 9, and 10 in column 73.
  const std::string keyLine = "1       2       3       4       5       6       7       8       9       10";
  console.locate(25, 40);
  // Old text on row 25 that the key line has to wipe out, including the cells between its labels.
  console.print("zzz");
  console.setColor(0, 7);
  console.locate(10, 20);
  console.toggleKeyLine();
  EXPECT_TRUE(console.keyLineShown());
  EXPECT_EQ(rowText(screen(), 25), keyLine);
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(screen().at(25, column).attribute, 0x70);
  EXPECT_EQ(cursor(), (CursorPlace{10, 20}));

  console.setColor(2, 0);
  // Clearing the screen draws the key line again, now in the new colour 0x02.
  console.clear();
  EXPECT_EQ(rowText(screen(), 25), keyLine);
  EXPECT_EQ(screen().at(25, 73).attribute, 0x02);

  console.locate(10, 20);
  // Hiding the key line blanks row 25 in the current colour; the earlier "zzz" does not come back.
  console.toggleKeyLine();
  EXPECT_FALSE(console.keyLineShown());
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(screen().at(25, column), (Cell{32, 0x02}));
  EXPECT_EQ(cursor(), (CursorPlace{10, 20}));
}

TEST_F(ConsoleTest, EveryOperationRefreshesOnceWithTheCurrentScreen) {
  struct Case {
    const char* name;
    std::function<void(Console&)> call;
  };
  const std::vector<Case> operations = {
      {"clear", [](Console& c) { c.clear(); }},
      {"locate", [](Console& c) { c.locate(4, 4); }},
      {"setColor", [](Console& c) { c.setColor(12, 1); }},
      {"print", [](Console& c) { c.print("abc"); }},
      {"printLine", [](Console& c) { c.printLine("abc"); }},
      {"printNumber float", [](Console& c) { c.printNumber(1.5F, true); }},
      {"printNumber int", [](Console& c) { c.printNumber(std::int16_t{53}, false); }},
      {"lineEnd", [](Console& c) { c.lineEnd(); }},
      {"putChar", [](Console& c) { c.putChar(201); }},
      {"stepBack", [](Console& c) { c.stepBack(); }},
      {"setCursorMark", [](Console& c) { c.setCursorMark(CursorMark::halfBlock); }},
      {"beep", [](Console& c) { c.beep(); }},
      {"toggleKeyLine", [](Console& c) { c.toggleKeyLine(); }},
  };
  for (const Case& c : operations) {
    SCOPED_TRACE(c.name);
    // The operations run one after another on the same console, so the count is read again before
    // each call.
    int refreshes = display.refreshCount;
    c.call(console);
    EXPECT_EQ(display.refreshCount, refreshes + 1);
    EXPECT_EQ(display.screen, screen());
    EXPECT_EQ(display.screen.cursor, cursor());
  }
  // The mark outlives the operations that follow setCursorMark, and none of the operations
  // finishes the display.
  EXPECT_EQ(screen().mark, CursorMark::halfBlock);
  EXPECT_EQ(display.beepCount, 1);
  EXPECT_EQ(display.finishCount, 0);

  int refreshes = display.refreshCount;
  // finish hands the last screen over through its own call and adds no refresh.
  console.finish();
  EXPECT_EQ(display.finishCount, 1);
  EXPECT_EQ(display.finishedScreen, screen());
  EXPECT_EQ(display.refreshCount, refreshes);
}

TEST(ScreenText, RowsInUtf8WithoutTrailingBlanksOrEmptyRowsAtTheEnd) {
  Screen screen;
  EXPECT_EQ(screenText(screen), "");
  // These codes are code page 437 characters, and each becomes a UTF-8 sequence of three bytes.
  // Column counts therefore differ from string lengths.
  screen.at(1, 1).code = 218;
  screen.at(1, 2).code = 196;
  screen.at(1, 3).code = 191;
  screen.at(1, 4).code = 0;  // shows as a blank
  screen.at(3, 80).code = 176;
  screen.at(3, 2).code = 'A';
  EXPECT_EQ(rowText(screen, 1), "┌─┐");
  EXPECT_EQ(rowText(screen, 2), "");
  EXPECT_EQ(rowText(screen, 3), " A" + std::string(77, ' ') + "░");
  // The empty row 2 is kept because row 3 has text below it, while rows 4 to 25 are dropped.
  EXPECT_EQ(screenText(screen), "┌─┐\n\n" + rowText(screen, 3) + "\n");

  screen.at(25, 1).code = 'z';
  std::string text = screenText(screen);
  EXPECT_EQ(text.substr(text.size() - 3), "\nz\n");
  // With text on row 25 no row can be dropped, and each row ends with a newline, the last one
  // included.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
}

}  // namespace
}  // namespace dirlume
