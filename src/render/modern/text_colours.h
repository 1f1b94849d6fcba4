// The colours of PCBoard's @X codes on the modern page: the sixteen
// text-mode colours, the page's own colours in its light and dark scheme,
// the contrast between two colours as the web's accessibility guidelines
// measure it, and the style rules the page carries for the codes. A code on
// the page's own background (0, black, in text mode) is drawn on the page:
// its light grey (7, what @X07 resets to) is the page's text colour, and
// every other colour is moved toward that text colour until it stands out
// from the page; a code with a background of its own keeps its colours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dirlume {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colours of the text-mode attribute's digits 0 to F.
inline constexpr std::array<Rgb, 16> textModeColours = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// The colour digit that means the page's own text on the page's own
// background: light grey on black.
inline constexpr std::size_t pageTextDigit = 0x7;

// The page's background and text colour in one colour scheme.
struct ColourScheme {
  std::string_view name;  // "light" or "dark"
  Rgb page;
  Rgb text;
};

inline constexpr ColourScheme lightScheme{"light", {0xFC, 0xFC, 0xFA}, {0x1C, 0x1C, 0x1C}};
inline constexpr ColourScheme darkScheme{"dark", {0x12, 0x12, 0x12}, {0xE8, 0xE8, 0xE8}};

// The least contrast of text against the page: that of normal text at the
// AA level of the guidelines.
inline constexpr double minimumTextContrast = 4.5;

// (L1 + 0.05) / (L2 + 0.05) of the two colours' relative luminances, the
// lighter one's over the darker one's: 1 to 21.
double contrastRatio(Rgb a, Rgb b);

// The colour that text of `colour` is drawn in on the page of `scheme`:
// the colour itself when it stands out from the page by minimumTextContrast,
// else the colour moved the least step toward the scheme's text colour that
// does. Digit 7 (pageTextDigit) is the text colour itself.
Rgb colourOnPage(std::size_t digit, const ColourScheme& scheme);

// "#rrggbb".
std::string cssColour(Rgb colour);

// The rules for the page's colours and the @X codes' spans (classes bgN and
// fgN): the page's colours and each digit's colour on the page as custom
// properties, for the light scheme and, on screens that prefer it, the dark
// one; the banner, a text-mode screen of its own, with the digits' own
// colours on black. Made once; the page's style carries it after page.css.
std::string_view modernColourStyle();

}  // namespace dirlume
