// ANSI escape sequences (ECMA-48, as VT100, xterm and the Linux console read
// them), both those a listing's banner carries and those the terminal is
// sent: how long a sequence is, the colour ones (SGR) and what they do to a
// text-mode attribute, and the sixteen text-mode colours they name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dirlume {

namespace colour {

// The sixteen colours of the PC text mode by their numbers there: blue,
// green and red are bits 0, 1 and 2, and bit 3 makes them bright, so that
// colours 8-15 are the bright forms of 0-7.
enum Code : int {
  black = 0,
  blue = 1,
  green = 2,
  cyan = 3,
  red = 4,
  magenta = 5,
  brown = 6,
  lightGrey = 7,
  darkGrey = 8,
  lightBlue = 9,
  lightGreen = 10,
  lightCyan = 11,
  lightRed = 12,
  lightMagenta = 13,
  yellow = 14,
  white = 15,
};

inline constexpr int brightBit = 8;

}  // namespace colour

// A text-mode attribute: the foreground colour in bits 0-3, the background
// in bits 4-6, and in bit 7 blinking or, with blinking off, the bright form
// of the background.
using TextAttribute = std::uint8_t;

// The sequences, all of them ESC (27) and what follows it:
//
//   CSI       ESC [, the start of a control sequence: parameter bytes
//             (0x30-0x3F: digits, ";" and the private "<=>?"), then
//             intermediate bytes (0x20-0x2F), then one final byte
//             (0x40-0x7E). The other sequences are ESC, intermediates and one
//             final byte 0x30-0x7E, such as ESC 7 (save the cursor) and
//             ESC ( B (a character set).
//   SGR       CSI parameters m: select graphic rendition. The parameters are
//             decimal numbers apart by ";", an empty one 0, and each in turn
//             changes the colours:
//               0        the terminal's default colours (light grey on black)
//                        and no blinking
//               1        bold, which the text mode shows as the bright
//                        foreground; 22 normal intensity again
//               5, 6     blinking (slow, rapid); 25 no blinking
//               30-37    the foreground in ANSI colour 0-7; 39 the default one
//               40-47    the background in ANSI colour 0-7; 49 the default one
//               90-97    the bright foreground, 100-107 the bright background
//                        (xterm and the terminals after it, the Linux console
//                        too)
//             Underline (4), reverse (7) and the others change no colour.
//
// ANSI numbers its eight colours with red, green and blue as bits 0, 1 and
// 2, the other way round from the text mode: black, red, green, yellow (the
// text mode's brown), blue, magenta, cyan and white (light grey).
namespace ansi {

inline constexpr char escape = '\x1b';
inline constexpr std::string_view controlSequenceIntroducer = "\x1b[";
inline constexpr char parameterSeparator = ';';
inline constexpr char selectGraphicRenditionEnd = 'm';

inline constexpr int sgrReset = 0;
inline constexpr int sgrBold = 1;
inline constexpr int sgrBlink = 5;
inline constexpr int sgrRapidBlink = 6;
inline constexpr int sgrNormalIntensity = 22;
inline constexpr int sgrNoBlink = 25;
inline constexpr int sgrForeground = 30;
inline constexpr int sgrDefaultForeground = 39;
inline constexpr int sgrBackground = 40;
inline constexpr int sgrDefaultBackground = 49;
inline constexpr int sgrBrightForeground = 90;
inline constexpr int sgrBrightBackground = 100;

inline constexpr std::string_view resetAttributes = "\x1b[0m";

}  // namespace ansi

// The SGR parameter of a text-mode colour: 30-37 and 90-97 as a foreground,
// 40-47 as a background (colours 8-15 as 0-7).
int foregroundSgr(int colour);
int backgroundSgr(int colour);

// The length of the escape sequence that starts `text` (ESC and what belongs
// to it): ESC "[" parameters and a final byte, or ESC and the bytes of a
// shorter sequence. A sequence broken off early ends before the byte that
// breaks it; ESC alone is one byte. 0 when `text` does not start with ESC.
std::size_t escapeSequenceLength(std::string_view text);

// The colours after `sequence`, a whole escape sequence as
// escapeSequenceLength measures it, when they were `attribute` before it;
// an empty attribute is the terminal's default colours, none chosen. An SGR
// sequence changes them as above, and SGR 0 makes them empty again; a
// parameter that changes no colour leaves them as they are, empty or not.
// Any other sequence, and an SGR one with private parameters or
// intermediates, changes nothing.
std::optional<TextAttribute> attributeAfter(std::string_view sequence, std::optional<TextAttribute> attribute);

}  // namespace dirlume
