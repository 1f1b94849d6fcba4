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

// Any other style draws its frame with empty texts: nothing is written, but
// every line end of the frame still happens.
constexpr FrameGlyphs noFrame{};

constexpr std::string_view shade = "\xB0";

const FrameGlyphs& glyphsOf(int style) {
  if (style < 0 || style >= static_cast<int>(frameStyles.size())) return noFrame;
  return frameStyles[static_cast<std::size_t>(style)];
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

void drawFrame(Console& console, const WindowSpec& spec) {
  const FrameGlyphs& frame = glyphsOf(spec.frameStyle);
  console.print(frame.topLeft);
  printRepeated(console, frame.horizontal, spec.width - 1);
  console.printLine(frame.topRight);
  for (int row = spec.top + 1; row <= spec.bottom; ++row) {
    console.locate(row, spec.left);
    console.printLine(frame.vertical);
    console.locate(row, spec.left + spec.width);
    console.printLine(frame.vertical);
  }
  console.locate(spec.bottom + 1, spec.left);
  console.print(frame.bottomLeft);
  printRepeated(console, frame.horizontal, spec.width - 1);
  console.print(frame.bottomRight);
}

void fillInside(Console& console, const WindowSpec& spec) {
  const std::string blanks(static_cast<std::size_t>(spec.width > 1 ? spec.width - 1 : 0), ' ');
  for (int row = spec.top + 1; row <= spec.bottom; ++row) {
    console.locate(row, spec.left + 1);
    console.printLine(blanks);
  }
}

void drawMessage(Console& console, WindowSpec& spec) {
  if (spec.fillFlag == 0) console.setColor(7, 0);
  const int row = halfRoundedToEven(spec.top + spec.bottom + 1);
  const int column =
      halfRoundedToEven(spec.width + 2 * spec.left) - halfRoundedToEven(static_cast<int>(spec.message.size()));
  console.locate(row, column);
  console.printLine(spec.message);
  spec.message.clear();
}

void drawShadow(Console& console, const WindowSpec& spec) {
  console.setColor(spec.shadowForeground, spec.shadowBackground);
  for (int row = spec.top + 1; row <= spec.bottom + 1; ++row) {
    console.locate(row, spec.left + spec.width + 1);
    console.print(shade);
  }
  console.locate(spec.bottom + 2, spec.left + 1);
  printRepeated(console, shade, spec.width + 1);
}

}  // namespace

void drawWindow(Console& console, WindowSpec& spec) {
  if (spec.top == 0) spec.top = 1;
  if (spec.left == 0) spec.left = 1;
  if (spec.bottom > 24) spec.bottom = 23;
  console.setColor(spec.foreground, spec.background);
  console.locate(spec.top, spec.left);
  if (spec.left + spec.width > screenColumns) spec.width = static_cast<std::int16_t>(screenColumns - spec.left);

  drawFrame(console, spec);
  if (spec.fillFlag == 1) fillInside(console, spec);
  // A message that does not fit inside is left unwritten, and the window
  // then gets no shadow either.
  if (static_cast<long>(spec.message.size()) < spec.width) {
    drawMessage(console, spec);
    // A window as wide as the screen has no room for a shadow.
    if (spec.width != 79 && spec.shadowFlag == 1) drawShadow(console, spec);
  }
  console.setColor(7, 0);
}

}  // namespace dirlume
