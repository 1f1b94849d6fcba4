// Text as HTML5 in UTF-8: code page 437 bytes of a listing and the texts the
// sysop gave (title, back link ...), with &, <, > and " written as character
// references, so that no text can ever form markup.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "system/output_writer.h"

namespace dirlume {

// What one code of code page 437 becomes in the page: its glyph in UTF-8,
// or the character reference of &, <, > and ".
struct HtmlGlyph {
  std::array<char, 7> bytes{};
  std::uint8_t size = 0;
  std::string_view text() const { return {bytes.data(), size}; }
};

// Indexed by the code.
const std::array<HtmlGlyph, 256>& htmlGlyphs();

// Whether the byte stands for itself in a page: printable ASCII except the
// four that HTML reads as markup.
constexpr bool isPlainHtmlByte(unsigned char byte) {
  return byte >= 32 && byte < 127 && byte != '&' && byte != '<' && byte != '>' && byte != '"';
}

// Whether the text is well-formed UTF-8 (no overlong forms, no surrogates).
bool isUtf8(std::string_view text);

// Listing text, every byte read as code page 437.
void writeCp437Html(OutputWriter& page, std::string_view text);

// A text the sysop gave: written as UTF-8 when it is UTF-8, as code page 437
// (what the entry form types) otherwise. Control bytes show as their code
// page 437 pictures, since HTML allows none of them.
void writeSettingHtml(OutputWriter& page, std::string_view text);

}  // namespace dirlume
