// Framed windows: a frame in one of four line styles, an optional fill, a
// centred one-line message and a drop shadow.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/palette.h"
#include "console/screen.h"

namespace dirlume {

// The line style of the frame. Any value outside the four styles, `none`
// or another, draws no frame glyph, though every line end of the frame still
// happens.
enum class FrameStyle : std::int16_t {
  doubleLine = 0,
  singleLine = 1,
  doubleAcross = 2,  // double across, single down
  doubleDown = 3,    // single across, double down
  none = 4,
};

// What becomes of the inside of the window. Any value other than `filled`
// and `plainMessage` keeps the inside as `unfilled` does.
enum class Fill : std::int16_t {
  plainMessage = 0,  // the inside is kept; the message is written in the plain colours
  filled = 1,        // the inside is blanked in the window's colours
  unfilled = 2,      // the inside is kept; the message is in the window's colours
};

// A window from the left border in column 1 to the right border in column
// 80: the widest there is, and one that has no room for a shadow.
inline constexpr int fullWidthWindow = screenColumns - 1;

struct WindowLayout {
  std::int16_t top = 1;                     // row of the top border
  std::int16_t width = fullWidthWindow;     // the right border stands in column left + width
  std::int16_t bottom = 12;                 // last row of the inside; the bottom border is below it
  std::int16_t left = 1;                    // column of the left border
  std::int16_t foreground = plainColours.foreground;
  std::int16_t background = plainColours.background;
  FrameStyle frameStyle = FrameStyle::singleLine;
  Fill fill = Fill::filled;
  std::string message;                      // emptied once it has been written
  bool shadow = false;
  std::int16_t shadowForeground = shadowColours.foreground;
  std::int16_t shadowBackground = shadowColours.background;
};

// Draws `layout` over the screen through the console's own operations. A top
// or left of 0 becomes 1, a bottom above 24 becomes 23 and a width reaching
// past column 80 is cut; these values, and the message emptied once it has
// been written, go back into `layout`. A message as long as the width or
// longer is not written and the window gets no shadow; a window of width 79
// never gets one. Leaves the colours 7 on 0. A write outside the screen, or
// a colour out of range, raises error 5 from the console and leaves the
// window half drawn.
void drawWindow(Console& console, WindowLayout& layout);

}  // namespace dirlume
