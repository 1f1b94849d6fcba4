// Code page 437: the glyph of every character code as Unicode and UTF-8, and
// the code of a Unicode character that has one.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dirlume {

// Code 0 shows as a blank; 1 to 31 and 127 are their pictures (smiley, arrows,
// house ...), never control functions.
std::string_view cp437Utf8(std::uint8_t code);
// The code whose glyph is `character`; ASCII 32-126 map to themselves.
std::optional<std::uint8_t> unicodeToCp437(char32_t character);

}  // namespace dirlume
