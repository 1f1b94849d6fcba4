// How wide an area's title is drawn on a board page, estimated from the
// widths of its letters in DejaVu Sans, the widest of the common sans-serif
// fonts, so that a title fits its column in any of them. The board pages
// know their rows before writing their tables and make the column of titles
// as wide as the widest.
#pragma once

#include <cstddef>
#include <string_view>

namespace dirlume {

// The width of the UTF-8 text in hundredths of an em.
std::size_t titleWidth(std::string_view utf8);

// The widest a column of titles is made, in hundredths of an em; a wider
// title wraps at its blanks.
inline constexpr std::size_t widestTitleColumn = 1600;

}  // namespace dirlume
