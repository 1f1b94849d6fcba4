// The colour pairs the parts of the screen are drawn in, of the sixteen
// text-mode colours (text/ansi_sequences.h names them).
#pragma once

#include <cstdint>

#include "text/ansi_sequences.h"

namespace dirlume {

namespace colour {

// How many colours a background shows: 8-15 show as the colour 8 below them.
inline constexpr int backgroundColours = 8;
// Foregrounds 16-31 are 0-15 blinking.
inline constexpr int foregroundColours = 16;
inline constexpr int lastBlinkingForeground = 31;
inline constexpr int lastBackground = 15;

}  // namespace colour

struct ColourPair {
  int foreground;
  int background;
};

// The entry form: its window is drawn in yellow on light blue and its texts
// in yellow on blue. Both backgrounds are the same blue on the screen, since
// light blue as a background shows as blue.
inline constexpr ColourPair formWindowColours{colour::yellow, colour::lightBlue};
inline constexpr ColourPair formTextColours{colour::yellow, colour::blue};
// The contact line under the form.
inline constexpr ColourPair contactLineColours{colour::red, colour::lightGrey};
// The error window and its texts.
inline constexpr ColourPair errorWindowColours{colour::yellow, colour::red};
// The screen outside any window, as a run starts and as it is left.
inline constexpr ColourPair plainColours{colour::lightGrey, colour::black};
// The drop shadow of a window.
inline constexpr ColourPair shadowColours{colour::darkGrey, colour::darkGrey};

// Attribute bytes: the foreground in bits 0-3, the background in bits 4-6,
// blinking in bit 7.
inline constexpr std::uint8_t blinkAttribute = 0x80;

// The attribute of a colour pair that does not blink.
constexpr std::uint8_t attributeOf(ColourPair colours) {
  return static_cast<std::uint8_t>((colours.background % colour::backgroundColours) * 16 +
                                   colours.foreground % colour::foregroundColours);
}

constexpr int foregroundOf(std::uint8_t attribute) { return attribute & 0x0F; }
constexpr int backgroundOf(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }
constexpr bool blinks(std::uint8_t attribute) { return (attribute & blinkAttribute) != 0; }

}  // namespace dirlume
