#include "console/window.h"

#include <array>
#include <string>
#include <string_view>

namespace dirlume {
namespace {

struct FrameGlyphs {
  std::string_view topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};

// Code page 437 box-drawing codes of the four line styles.
constexpr std::array<FrameGlyphs, 4> frameStyles = {{
    {"\xC9", "\xCD", "\xBB", "\xBA", "\xC8", "\xBC"},  // double
    {"\xDA", "\xC4", "\xBF", "\xB3", "\xC0", "\xD9"},  // single
    {"\xD5", "\xCD", "\xB8", "\xB3", "\xD4", "\xBE"},  // double across, single down
    {"\xD6", "\xC4", "\xB7", "\xBA", "\xD3", "\xBD"},  // single across, double down
}};

static_assert(static_cast<std::size_t>(FrameStyle::none) == frameStyles.size());

// Any other style draws its frame with empty texts: nothing is written, but
// every line end of the frame still happens.
constexpr FrameGlyphs noFrame{};

constexpr std::string_view shade = "\xB0";

// A bottom too low for the screen becomes this one: the bottom border then
// stands on the last row that scrolls.
constexpr int lowestBottom = lastScrollingRow - 1;

const FrameGlyphs& glyphsOf(FrameStyle style) {
  const int index = static_cast<int>(style);
  if (index < 0 || index >= static_cast<int>(frameStyles.size())) return noFrame;
  return frameStyles[static_cast<std::size_t>(index)];
}

// twice / 2 rounded to the nearest whole number, an exact half to the even one.
int halfRoundedToEven(int twice) {
  int down = twice / 2 - (twice % 2 != 0 && twice < 0 ? 1 : 0);
  bool exactHalf = twice - 2 * down == 1;
  return exactHalf && down % 2 != 0 ? down + 1 : down;
}

void printRepeated(Console& console, std::string_view text, int times) {
  for (int i = 0; i < times; ++i) console.print(text);
}

void drawFrame(Console& console, const WindowLayout& layout) {
  const FrameGlyphs& frame = glyphsOf(layout.frameStyle);
  console.print(frame.topLeft);
  printRepeated(console, frame.horizontal, layout.width - 1);
  console.printLine(frame.topRight);
  for (int row = layout.top + 1; row <= layout.bottom; ++row) {
    console.locate(row, layout.left);
    console.printLine(frame.vertical);
    console.locate(row, layout.left + layout.width);
    console.printLine(frame.vertical);
  }
  console.locate(layout.bottom + 1, layout.left);
  console.print(frame.bottomLeft);
  printRepeated(console, frame.horizontal, layout.width - 1);
  console.print(frame.bottomRight);
}

void fillInside(Console& console, const WindowLayout& layout) {
  const std::string blanks(static_cast<std::size_t>(layout.width > 1 ? layout.width - 1 : 0), ' ');
  for (int row = layout.top + 1; row <= layout.bottom; ++row) {
    console.locate(row, layout.left + 1);
    console.printLine(blanks);
  }
}

void drawMessage(Console& console, WindowLayout& layout) {
  if (layout.fill == Fill::plainMessage) console.setColor(plainColours);
  const int row = halfRoundedToEven(layout.top + layout.bottom + 1);
  const int column =
      halfRoundedToEven(layout.width + 2 * layout.left) - halfRoundedToEven(static_cast<int>(layout.message.size()));
  console.locate(row, column);
  console.printLine(layout.message);
  layout.message.clear();
}

void drawShadow(Console& console, const WindowLayout& layout) {
  console.setColor(layout.shadowForeground, layout.shadowBackground);
  for (int row = layout.top + 1; row <= layout.bottom + 1; ++row) {
    console.locate(row, layout.left + layout.width + 1);
    console.print(shade);
  }
  console.locate(layout.bottom + 2, layout.left + 1);
  printRepeated(console, shade, layout.width + 1);
}

}  // namespace

void drawWindow(Console& console, WindowLayout& layout) {
  if (layout.top == 0) layout.top = 1;
  if (layout.left == 0) layout.left = 1;
  if (layout.bottom > lastScrollingRow) layout.bottom = lowestBottom;
  console.setColor(layout.foreground, layout.background);
  console.locate(layout.top, layout.left);
  if (layout.left + layout.width > screenColumns) layout.width = static_cast<std::int16_t>(screenColumns - layout.left);

  drawFrame(console, layout);
  if (layout.fill == Fill::filled) fillInside(console, layout);
  // A message that does not fit inside is left unwritten, and the window
  // then gets no shadow either.
  if (static_cast<long>(layout.message.size()) < layout.width) {
    drawMessage(console, layout);
    // A window as wide as the screen has no room for a shadow.
    if (layout.width != fullWidthWindow && layout.shadow) drawShadow(console, layout);
  }
  console.setColor(plainColours);
}

}  // namespace dirlume
