// Text as HTML5 in UTF-8: the bytes of a listing, read in its charset, and
// the texts the sysop gave (title, back link ...), with &, <, > and "
// written as character references, so that no text can ever form markup.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "system/output_writer.h"
#include "text/charsets.h"

namespace dirlume {

// Markup put straight into a page's room (OutputWriter::room); gives its end.
inline char* putMarkup(char* out, std::string_view markup) {
  std::memcpy(out, markup.data(), markup.size());
  return out + markup.size();
}

// A text of any length put the same way: one of up to 16 bytes, such as a
// name, in two moves of a fixed count that overlap, with no call.
inline char* putText(char* out, std::string_view text) {
  const std::size_t count = text.size();
  const auto ends = [&](auto word) {
    std::memcpy(&word, text.data(), sizeof word);
    std::memcpy(out, &word, sizeof word);
    std::memcpy(&word, text.data() + count - sizeof word, sizeof word);
    std::memcpy(out + count - sizeof word, &word, sizeof word);
  };
  if (count > 2 * sizeof(std::uint64_t)) {
    std::memcpy(out, text.data(), count);
  } else if (count >= sizeof(std::uint64_t)) {
    ends(std::uint64_t{});
  } else if (count >= sizeof(std::uint32_t)) {
    ends(std::uint32_t{});
  } else {
    for (std::size_t at = 0; at < count; ++at) out[at] = text[at];
  }
  return out + count;
}

// The HTML of one byte of listing text read alone: the four markup bytes as
// references, any other its character in UTF-8, at most 6 bytes. `length`
// is 0 for a byte whose character the bytes after it decide (a lead byte of
// a UTF-8 listing), or that a reader of the table stops at.
struct HtmlGlyph {
  std::array<char, 7> text{};
  std::uint8_t length = 0;
};
// One per byte value, made from the charset's decoder; put() copies all 8
// bytes of an entry at once, so that a byte costs no branch on its length.
struct HtmlGlyphs {
  std::array<HtmlGlyph, 256> glyphs{};

  const HtmlGlyph& operator[](unsigned char byte) const { return glyphs[byte]; }
  // The glyph at `out`; gives the end of what it wrote. Room for 8 bytes.
  static char* put(char* out, const HtmlGlyph& glyph) {
    std::memcpy(out, &glyph, sizeof glyph);
    return out + glyph.length;
  }
};
static_assert(sizeof(HtmlGlyph) == 8);

// The glyphs of `charset`, made the first time they are asked for and kept
// (as charsetDecoder); the UTF-8 lead bytes have none.
const HtmlGlyphs& htmlGlyphs(Charset charset);

// Puts the glyphs of `text` from `at` on at `out`, up to the first byte
// that has none or the end of `text`, at most `most` bytes of it; gives
// where it stopped in `text` and moves `out` past what it wrote. Printable
// ASCII that needs no reference is copied 16 bytes at a time where the
// processor has vectors of 16. Room for 6 bytes for every byte taken, and
// 16 after the last.
std::size_t putGlyphRun(char*& out, std::string_view text, std::size_t at, std::size_t most,
                        const HtmlGlyphs& glyphs);

// How many bytes of text a glyph run may take in one room of the page.
inline constexpr std::size_t widestGlyph = 6;  // &quot;
inline constexpr std::size_t glyphRunSlack = 16;
inline constexpr std::size_t glyphRunLimit = (OutputWriter::roomLimit - glyphRunSlack) / widestGlyph;

// Whether the text is well-formed UTF-8 (no overlong forms, no surrogates).
bool isUtf8(std::string_view text);

// Listing text, read in `charset`.
void writeListingHtml(OutputWriter& page, std::string_view text, Charset charset);
void writeListingHtml(OutputWriter& page, std::string_view text, const HtmlGlyphs& glyphs,
                      const CharsetDecoder& decoder);
// The same put at `out`, which has room for widestGlyph bytes for each byte
// of the text and glyphRunSlack more; gives the end of what it put.
char* putListingHtml(char* out, std::string_view text, const HtmlGlyphs& glyphs, const CharsetDecoder& decoder);
// The character of listing text that `text` (not empty) begins with; gives
// the number of bytes it took.
std::size_t writeListingCharacter(OutputWriter& page, std::string_view text, const CharsetDecoder& decoder);

// A text the sysop gave: written as UTF-8 when it is UTF-8, as code page 437
// (what the entry form types) otherwise. Control bytes show as their code
// page 437 pictures, since HTML allows none of them, and any other character
// a page may not hold (text/page_characters.h) as U+FFFD.
void writeSettingHtml(OutputWriter& page, std::string_view text);

}  // namespace dirlume
