// Framed windows: a frame in one of four line styles, an optional fill, a
// centred one-line message and a drop shadow.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

namespace dirlume {

struct WindowSpec {
  std::int16_t top = 1;          // row of the top border
  std::int16_t width = 79;       // the right border stands in column left + width
  std::int16_t bottom = 12;      // last row of the inside; the bottom border is below it
  std::int16_t left = 1;         // column of the left border
  std::int16_t foreground = 7;
  std::int16_t background = 0;
  std::int16_t frameStyle = 1;   // 0 double, 1 single, 2 double across, 3 double down;
                                 // any other value draws no frame glyph
  std::int16_t fillFlag = 1;     // 1 fill; 0 no fill, message in 7 on 0; other: no fill
  std::string message;           // emptied once it has been written
  std::int16_t shadowFlag = 0;   // 1 draws a shadow
  std::int16_t shadowForeground = 8;
  std::int16_t shadowBackground = 8;
};

// Draws `spec` over the screen through the console's own operations. A top
// or left of 0 becomes 1, a bottom above 24 becomes 23 and a width reaching
// past column 80 is cut; these values, and the message emptied once it has
// been written, go back into `spec`. A message as long as the width or
// longer is not written and the window gets no shadow; a window of width 79
// never gets one. Leaves the colours 7 on 0. A write outside the screen, or
// a colour out of range, raises error 5 from the console and leaves the
// window half drawn.
void drawWindow(Console& console, WindowSpec& spec);

}  // namespace dirlume
