// Text as HTML5 in UTF-8: the bytes of a listing, read in its charset, and
// the texts the sysop gave (title, back link ...), with &, <, > and "
// written as character references, so that no text can ever form markup.
#pragma once

#include <cstddef>
#include <string_view>

#include "system/output_writer.h"
#include "text/charsets.h"

namespace dirlume {

// Whether the byte stands for itself in a page: printable ASCII except the
// four that HTML reads as markup.
constexpr bool isPlainHtmlByte(unsigned char byte) {
  return byte >= 32 && byte < 127 && byte != '&' && byte != '<' && byte != '>' && byte != '"';
}

// Whether the text is well-formed UTF-8 (no overlong forms, no surrogates).
bool isUtf8(std::string_view text);

// Listing text, read in `charset`.
void writeListingHtml(OutputWriter& page, std::string_view text, Charset charset);
// The character of listing text that `text` (not empty) begins with; gives
// the number of bytes it took.
std::size_t writeListingCharacter(OutputWriter& page, std::string_view text, const CharsetDecoder& decoder);

// A text the sysop gave: written as UTF-8 when it is UTF-8, as code page 437
// (what the entry form types) otherwise. Control bytes show as their code
// page 437 pictures, since HTML allows none of them, and any other character
// a page may not hold (text/page_characters.h) as U+FFFD.
void writeSettingHtml(OutputWriter& page, std::string_view text);

}  // namespace dirlume
