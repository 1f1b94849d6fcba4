/*
 * Checks window drawing cell by cell against screens built independently of the drawing code. A
 * test fills in a layout, draws it on a cleared console, and compares the resulting screen with a
 * box from filledBox, adjusted for message, shadow or an unfilled inside. The layout is also an
 * output: drawWindow writes corrected geometry back and empties a message it has written. The
 * console's attribute afterwards tells whether the drawing ran to its end or was cut short by an
 * error.
 */
#include "console/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen_text.h"
#include "errors/run_error.h"
#include "support/raised_error.h"
#include "support/recording_display.h"

namespace dirlume {
namespace {

constexpr std::uint8_t shadeCode = 176;
// What a cell of a cleared console holds: a blank with attribute 7.
constexpr Cell untouched{32, 7};

struct Glyphs {
  std::uint8_t topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};
constexpr Glyphs singleLine{218, 196, 191, 179, 192, 217};

// The screen a cleared console shows after a filled window with the given
// border rows and columns: frame glyphs on the edges, blanks inside.
Screen filledBox(int topRow, int leftColumn, int bottomRow, int rightColumn, Glyphs glyphs, std::uint8_t attribute) {
  // bottomRow and rightColumn are border positions, one row below a layout's bottom and its width
  // to the right of its left. Top 2, left 3, bottom 4 and width 5 put the borders on row 5 and
  // column 8.
  Screen screen;
  for (int row = topRow; row <= bottomRow; ++row) {
    for (int column = leftColumn; column <= rightColumn; ++column) {
      bool top = row == topRow, bottom = row == bottomRow;
      bool leftEdge = column == leftColumn, rightEdge = column == rightColumn;
      std::uint8_t code = 32;
      if (top || bottom) {
        code = leftEdge ? (top ? glyphs.topLeft : glyphs.bottomLeft)
               : rightEdge ? (top ? glyphs.topRight : glyphs.bottomRight)
                           : glyphs.horizontal;
      } else if (leftEdge || rightEdge) {
        code = glyphs.vertical;
      }
      screen.at(row, column) = Cell{code, attribute};
    }
  }
  return screen;
}

void expectSameCells(const Screen& actual, const Screen& expected) {
  // Reporting stops at ten differences, since a window drawn one cell off would otherwise flood
  // the output.
  int failures = 0;
  for (int row = 1; row <= screenRows && failures < 10; ++row) {
    for (int column = 1; column <= screenColumns && failures < 10; ++column) {
      const Cell& got = actual.at(row, column);
      const Cell& want = expected.at(row, column);
      if (got == want) continue;
      ++failures;
      ADD_FAILURE() << "cell (" << row << ", " << column << "): code " << int{got.code} << " attribute "
                    << int{got.attribute} << ", expected code " << int{want.code} << " attribute "
                    << int{want.attribute};
    }
  }
}

int countCode(const Screen& screen, std::uint8_t code) {
  int count = 0;
  for (const Cell& cell : screen.cells) count += cell.code == code ? 1 : 0;
  return count;
}

WindowLayout windowAt(int top, int left, int bottom, int width) {
  // Foreground 14 on background 4 is attribute 4 * 16 + 14 = 0x4E, expected below where a test
  // sets no other colours. Fields not set here keep their defaults, from which the tests expect a
  // filled single-line window without a shadow.
  WindowLayout spec;
  spec.top = static_cast<std::int16_t>(top);
  spec.left = static_cast<std::int16_t>(left);
  spec.bottom = static_cast<std::int16_t>(bottom);
  spec.width = static_cast<std::int16_t>(width);
  spec.foreground = 14;
  spec.background = 4;
  return spec;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { console.clear(); }
  const Screen& screen() const { return console.screen(); }

  // Declared before console, which is built from it.
  RecordingDisplay display;
  Console console{display};
};

TEST_F(WindowTest, EntryFormAndErrorWindowCellByCell) {
  struct Case {
    const char* name;
    int top, bottom, background;
    std::uint8_t attribute;
  };
  const std::vector<Case> cases = {
      {"entry form", 1, 12, 9, 0x1E},
      {"error window", 14, 16, 4, 0x4E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.clear();
    // A leftover colour that must show neither in the window nor after it: the attribute ends at
    // 7, not at 3 on 2.
    console.setColor(3, 2);
    WindowLayout spec = windowAt(c.top, 1, c.bottom, 79);
    // Background 9 has to come out as 1, since 0x1E is 1 * 16 + 14.
    spec.background = static_cast<std::int16_t>(c.background);
    spec.shadow = false;
    drawWindow(console, spec);
    expectSameCells(screen(), filledBox(c.top, 1, c.bottom + 1, 80, singleLine, c.attribute));
    EXPECT_EQ(console.attribute(), 7);
    EXPECT_EQ(display.screen, screen());
  }
}

TEST_F(WindowTest, FrameStyles) {
  struct Case {
    FrameStyle style;
    Glyphs glyphs;
  };
  const std::vector<Case> cases = {
      {FrameStyle::doubleLine, {201, 205, 187, 186, 200, 188}},
      {FrameStyle::singleLine, singleLine},
      {FrameStyle::doubleAcross, {213, 205, 184, 179, 212, 190}},
      {FrameStyle::doubleDown, {214, 196, 183, 186, 211, 189}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    console.clear();
    WindowLayout spec = windowAt(2, 3, 4, 5);
    spec.frameStyle = c.style;
    drawWindow(console, spec);
    expectSameCells(screen(), filledBox(2, 3, 5, 8, c.glyphs, 0x4E));
  }
}

TEST_F(WindowTest, MessageIsCentredWithHalvesRoundedToEven) {
  struct Case {
    int top, bottom, width, left, length;
    int row, column;
  };
  // Borders on rows 14 and 17 have their middle at 15.5, which goes to 16, while rows 11 and 14
  // give 12.5, which goes to 12. For columns, borders at 10 and 40 have their middle at 25, and
  // half of length 5 is 2.5, rounded to 2, so the text starts at 23.
  const std::vector<Case> cases = {
      {1, 12, 79, 1, 0, 7, 40},  {14, 16, 79, 1, 0, 16, 40}, {5, 9, 30, 10, 5, 8, 23},
      {5, 10, 31, 10, 4, 8, 24}, {11, 13, 79, 1, 3, 12, 38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "top " << c.top << " bottom " << c.bottom << " width " << c.width
                                      << " left " << c.left << " length " << c.length);
    console.clear();
    WindowLayout spec = windowAt(c.top, c.left, c.bottom, c.width);
    spec.message = std::string(static_cast<std::size_t>(c.length), 'm');
    drawWindow(console, spec);
    EXPECT_EQ(spec.message, "");
    // The message is written with a line end, so the cursor tells its row
    // even when the message is empty.
    EXPECT_EQ(console.cursorPosition(), (CursorPlace{c.row + 1, 1}));
    if (c.length == 0) continue;
    EXPECT_EQ(screen().at(c.row, c.column - 1).code, ' ');
    for (int i = 0; i < c.length; ++i) EXPECT_EQ(screen().at(c.row, c.column + i), (Cell{'m', 0x4E}));
    EXPECT_EQ(screen().at(c.row, c.column + c.length).code, ' ');
  }
}

TEST_F(WindowTest, ClampedGeometryIsDrawnAndWrittenBack) {
  struct Case {
    const char* name;
    int top, left, bottom, width;
    int drawnTop, drawnLeft, drawnBottom, drawnWidth;
  };
  // Left is corrected before width: left 0 becomes 1, then width 90 becomes 79, and the right
  // border falls on column 80. In the other order the width would be fitted to left 0, come out as
  // 80 and push the border to column 81. Bottom 30 comes back as 23, which puts its border on row
  // 24.
  const std::vector<Case> cases = {
      {"top 0", 0, 5, 6, 20, 1, 5, 6, 20},
      {"left 0", 3, 0, 6, 20, 3, 1, 6, 20},
      {"bottom 30", 3, 5, 30, 20, 3, 5, 23, 20},
      {"width 100", 3, 10, 6, 100, 3, 10, 6, 70},
      {"left 0 then width", 3, 0, 6, 90, 3, 1, 6, 79},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.clear();
    WindowLayout spec = windowAt(c.top, c.left, c.bottom, c.width);
    drawWindow(console, spec);
    EXPECT_EQ(spec.top, c.drawnTop);
    EXPECT_EQ(spec.left, c.drawnLeft);
    EXPECT_EQ(spec.bottom, c.drawnBottom);
    EXPECT_EQ(spec.width, c.drawnWidth);
    expectSameCells(screen(), filledBox(c.drawnTop, c.drawnLeft, c.drawnBottom + 1, c.drawnLeft + c.drawnWidth,
                                        singleLine, 0x4E));
  }
}

TEST_F(WindowTest, BottomOf24StaysAndItsLineEndsOnRow24Scroll) {
  WindowLayout spec = windowAt(20, 5, 24, 10);
  spec.fill = Fill::unfilled;
  spec.message = std::string(10, 'm');  // too long: no message line end
  drawWindow(console, spec);
  // The limit is no plain minimum: 30 comes back as 23, yet 24 is kept and its border goes on row
  // 25.
  EXPECT_EQ(spec.bottom, 24);
  // Both side lines of row 24 end their line there: the top border has gone
  // up two rows, the left glyph of row 24 with it, the right one by one row.
  EXPECT_EQ(rowText(screen(), 18), "    ┌─────────┐");
  // Drawn on row 23 and moved up by both scrolls; the two sides of row 24 became rows 22 and 23
  // below.
  EXPECT_EQ(rowText(screen(), 21), "    │         │");
  EXPECT_EQ(rowText(screen(), 22), "    │");
  EXPECT_EQ(rowText(screen(), 23), "              │");
  EXPECT_EQ(rowText(screen(), 24), "");
  EXPECT_EQ(rowText(screen(), 25), "    └─────────┘");
}

TEST_F(WindowTest, ShadowBelowAndRightOfTheWindow) {
  console.setColor(3, 3);
  WindowLayout spec = windowAt(5, 10, 9, 30);
  spec.frameStyle = FrameStyle::doubleLine;
  spec.foreground = 15;
  spec.background = 1;
  spec.message = "HELLO";
  spec.shadow = true;
  spec.shadowForeground = 8;
  spec.shadowBackground = 0;
  drawWindow(console, spec);

  Screen expected = filledBox(5, 10, 10, 40, {201, 205, 187, 186, 200, 188}, 0x1F);
  for (int i = 0; i < 5; ++i) expected.at(8, 23 + i) = Cell{static_cast<std::uint8_t>("HELLO"[i]), 0x1F};
  // The shadow lies one row down and one column right of the window. The borders end at row 10 and
  // column 40, so it fills column 41 from row 6 and row 11 from column 11.
  for (int row = 6; row <= 10; ++row) expected.at(row, 41) = Cell{shadeCode, 0x08};
  for (int column = 11; column <= 41; ++column) expected.at(11, column) = Cell{shadeCode, 0x08};
  expectSameCells(screen(), expected);
  EXPECT_EQ(spec.message, "");
  EXPECT_EQ(console.attribute(), 7);
}

TEST_F(WindowTest, MessageThatDoesNotFitIsKeptAndStopsTheShadow) {
  struct Case {
    int width;
    std::string message;
    std::string topRow;
  };
  // Width 10 leaves nine columns between the borders, so ten characters are already too many.
  // Width 1 puts the two borders side by side with nothing between them.
  const std::vector<Case> cases = {
      {10, "abcdefghij", "    ┌─────────┐"},
      {10, "abcdefghijk", "    ┌─────────┐"},
      {1, "x", "    ┌┐"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    console.clear();
    WindowLayout spec = windowAt(2, 5, 4, c.width);
    spec.message = c.message;
    spec.shadow = true;
    drawWindow(console, spec);
    // A kept message tells the caller that it was not shown, as a written one comes back empty.
    EXPECT_EQ(spec.message, c.message);
    EXPECT_EQ(rowText(screen(), 2), c.topRow);
    EXPECT_EQ(countCode(screen(), static_cast<std::uint8_t>(c.message[0])), 0);
    EXPECT_EQ(countCode(screen(), shadeCode), 0);
    EXPECT_EQ(console.attribute(), 7);
  }
}

TEST_F(WindowTest, FullWidthWindowGetsItsMessageButNoShadow) {
  // The right border is on column 80, so a shadow would need column 81; here it is left out
  // without an error. Left 2 with width 78 ends on the same column but does raise one, as the last
  // test shows.
  WindowLayout spec = windowAt(3, 1, 6, 79);
  spec.message = "hi";
  spec.shadow = true;
  drawWindow(console, spec);
  EXPECT_EQ(spec.message, "");
  EXPECT_EQ(countCode(screen(), 'h'), 1);
  EXPECT_EQ(countCode(screen(), shadeCode), 0);
}

TEST_F(WindowTest, UnfilledWindowsKeepTheInsideAndColourTheMessageByFill) {
  struct Case {
    Fill fill;
    std::uint8_t messageAttribute;
  };
  // A fill of any other value is taken as unfilled.
  const std::vector<Case> cases = {
      {Fill::plainMessage, 0x07}, {Fill::unfilled, 0x4E}, {static_cast<Fill>(7), 0x4E}, {static_cast<Fill>(-1), 0x4E}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fill));
    console.clear();
    // Row 3, column 6 is the first cell inside the borders, so the Q would be lost if the window
    // were filled.
    console.locate(3, 6);
    console.print("Q");
    WindowLayout spec = windowAt(2, 5, 5, 10);
    spec.fill = c.fill;
    spec.message = "ab";
    drawWindow(console, spec);

    Screen expected = filledBox(2, 5, 6, 15, singleLine, 0x4E);
    for (int row = 3; row <= 5; ++row) {
      for (int column = 6; column <= 14; ++column) expected.at(row, column) = untouched;
    }
    expected.at(3, 6) = Cell{'Q', 0x07};
    expected.at(4, 9) = Cell{'a', c.messageAttribute};
    expected.at(4, 10) = Cell{'b', c.messageAttribute};
    expectSameCells(screen(), expected);
  }
}

TEST_F(WindowTest, StyleOutsideTheTableWritesNoFrameGlyph) {
  for (FrameStyle style : {FrameStyle::none, static_cast<FrameStyle>(9), static_cast<FrameStyle>(-1)}) {
    SCOPED_TRACE(static_cast<int>(style));
    console.clear();
    WindowLayout spec = windowAt(2, 5, 5, 10);
    spec.frameStyle = style;
    spec.message = "ab";
    spec.shadow = true;
    spec.shadowForeground = 8;
    spec.shadowBackground = 0;
    drawWindow(console, spec);

    // The border cells stay as the cleared screen left them, while the inside, the message and the
    // shadow lie where a framed window would have them.
    Screen expected;
    for (int row = 3; row <= 5; ++row) {
      for (int column = 6; column <= 14; ++column) expected.at(row, column) = Cell{32, 0x4E};
    }
    expected.at(4, 9) = Cell{'a', 0x4E};
    expected.at(4, 10) = Cell{'b', 0x4E};
    for (int row = 3; row <= 6; ++row) expected.at(row, 16) = Cell{shadeCode, 0x08};
    for (int column = 6; column <= 16; ++column) expected.at(7, column) = Cell{shadeCode, 0x08};
    expectSameCells(screen(), expected);
    EXPECT_EQ(spec.message, "");
  }
}

TEST_F(WindowTest, ShadowOffTheScreenRaisesError5AndAbandonsTheDrawing) {
  struct Case {
    const char* name;
    int top, left, bottom, width;
    int shadesDrawn;
  };
  const std::vector<Case> cases = {
      // The right edge would need column 81: nothing of the shadow is drawn.
      {"column 81", 3, 2, 5, 78, 0},
      // The right edge reaches row 25; the bottom edge would need row 26.
      {"row 26", 20, 5, 24, 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.clear();
    WindowLayout spec = windowAt(c.top, c.left, c.bottom, c.width);
    spec.shadow = true;
    spec.shadowForeground = 8;
    spec.shadowBackground = 0;
    spec.message = "m";
    EXPECT_EQ(errorOf([&] { drawWindow(console, spec); }), illegalFunctionCall);
    // The message was written and emptied before the shadow began, and the error does not undo
    // that.
    EXPECT_EQ(spec.message, "");
    // The error skips the usual return to attribute 7, so the caller is left with the shadow's
    // colour.
    EXPECT_EQ(console.attribute(), 0x08);
    // In the second case the borders end on row 25, so the right edge covers rows 21 to 25, five
    // cells, before the bottom edge asks for row 26.
    EXPECT_EQ(countCode(screen(), shadeCode), c.shadesDrawn);
  }
}

}  // namespace
}  // namespace dirlume
