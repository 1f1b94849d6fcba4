#include "render/html_text.h"

#include <array>
#include <bit>
#include <mutex>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/utf8.h"

namespace dirlume {
namespace {

struct Reference {
  char byte;
  std::string_view text;
};

// The four bytes HTML would read as markup or as the end of an attribute.
constexpr Reference references[] = {
    {'&', "&amp;"},
    {'<', "&lt;"},
    {'>', "&gt;"},
    {'"', "&quot;"},
};

// The reference of each byte; empty for a byte that has none. A table, since
// every byte that is not copied as it is gets looked up in it.
constexpr std::array<std::string_view, 256> referenceOfByte = [] {
  std::array<std::string_view, 256> table{};
  for (const Reference& reference : references) table[static_cast<unsigned char>(reference.byte)] = reference.text;
  return table;
}();

constexpr unsigned char firstMultiByteLead = 0x80;

HtmlGlyphs glyphsOf(Charset charset) {
  const CharsetDecoder& decoder = charsetDecoder(charset);
  HtmlGlyphs table;
  for (std::size_t byte = 0; byte < table.glyphs.size(); ++byte) {
    if (charset == Charset::utf8 && byte >= firstMultiByteLead) continue;
    const char code = static_cast<char>(byte);
    std::string_view text = referenceOfByte[byte];
    if (text.empty()) text = decoder.first(std::string_view(&code, 1)).utf8;
    HtmlGlyph& glyph = table.glyphs[byte];
    text.copy(glyph.text.data(), glyph.text.size());
    glyph.length = static_cast<std::uint8_t>(text.size());
  }
  return table;
}

#if defined(__SSE2__)
constexpr std::size_t vectorBytes = 16;

// The first and the last `sizeof(Word)` bytes of a run of `count` (at
// least that many), which together cover it.
template <typename Word>
void copyEnds(char* to, const char* from, std::size_t count) {
  Word first = 0;
  Word last = 0;
  std::memcpy(&first, from, sizeof first);
  std::memcpy(&last, from + count - sizeof last, sizeof last);
  std::memcpy(to, &first, sizeof first);
  std::memcpy(to + count - sizeof last, &last, sizeof last);
}

// Copies 1 to 16 bytes with no call: two moves that overlap where the count
// is no power of two.
void copyShort(char* to, const char* from, std::size_t count) {
  if (count >= sizeof(std::uint64_t)) {
    copyEnds<std::uint64_t>(to, from, count);
  } else if (count >= sizeof(std::uint32_t)) {
    copyEnds<std::uint32_t>(to, from, count);
  } else {
    for (std::size_t at = 0; at < count; ++at) to[at] = from[at];
  }
}

// A bit for each of the 16 bytes that is not printable ASCII standing for
// itself: below a blank, DEL and above, the four markup bytes and "@", which
// may start a code.
unsigned notPlainBytes(__m128i bytes) {
  // Printable ASCII, a blank to "~", is what one more makes 0x21 to 0x7F,
  // the signed bytes above 0x20 (DEL and those from 128 up turn negative).
  const __m128i printable = _mm_cmpgt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(1)), _mm_set1_epi8(' '));
  // The markup bytes in pairs that differ in one bit: '"' (0x22) and '&'
  // (0x26) are 0x26 with bit 2 set, '<' (0x3C) and '>' (0x3E) are 0x3E with
  // bit 1 set, and no other byte is.
  const __m128i quoteOrAmpersand = _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x04)), _mm_set1_epi8('&'));
  const __m128i angle = _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x02)), _mm_set1_epi8('>'));
  const __m128i marked =
      _mm_or_si128(_mm_or_si128(quoteOrAmpersand, angle), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('@')));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(marked, printable))) ^ 0xFFFFu;
}
#endif

// Puts the glyph of the byte at `at` and goes past it; false, with nothing
// put, at a byte whose glyph is none (one that ends the run).
inline bool putGlyphAt(char*& to, std::string_view text, std::size_t& at, const HtmlGlyphs& glyphs) {
  const HtmlGlyph& glyph = glyphs[static_cast<unsigned char>(text[at])];
  if (glyph.length == 0) return false;
  to = HtmlGlyphs::put(to, glyph);
  ++at;
  return true;
}

}  // namespace

std::size_t putGlyphRun(char*& out, std::string_view text, std::size_t at, std::size_t most,
                        const HtmlGlyphs& glyphs) {
  const std::size_t end = at + most < text.size() ? at + most : text.size();
  char* to = out;
#if defined(__SSE2__)
  // 16 bytes copied at once; those up to the first that is not plain count.
  while (at + vectorBytes <= end) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
    const unsigned notPlain = notPlainBytes(bytes);
    if (notPlain == 0) {
      at += vectorBytes;
      to += vectorBytes;
      continue;
    }
    const auto plain = static_cast<std::size_t>(std::countr_zero(notPlain));
    at += plain;
    to += plain;
    if (!putGlyphAt(to, text, at, glyphs)) {
      out = to;
      return at;
    }
  }
  // The last bytes, fewer than 16: read at once (the 16 that end where the
  // run must, or of a shorter text two overlapping words), so that one mask
  // tells which need their glyph; the plain bytes between are copied in
  // moves of a fixed count.
  const std::size_t left = end - at;
  if (left >= sizeof(std::uint32_t)) {
    unsigned notPlain = 0;
    if (end >= vectorBytes) {
      notPlain = notPlainBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + end - vectorBytes))) >>
                 (vectorBytes - left);
    } else if (left >= sizeof(std::uint64_t)) {
      constexpr std::size_t word = sizeof(std::uint64_t);
      std::uint64_t first = 0;
      std::uint64_t last = 0;
      std::memcpy(&first, text.data() + at, word);
      std::memcpy(&last, text.data() + end - word, word);
      const unsigned both = notPlainBytes(_mm_set_epi64x(static_cast<long long>(last), static_cast<long long>(first)));
      notPlain = (both & 0xFFu) | (both >> word << (left - word));
    } else {
      constexpr std::size_t word = sizeof(std::uint32_t);
      std::uint32_t first = 0;
      std::uint32_t last = 0;
      std::memcpy(&first, text.data() + at, word);
      std::memcpy(&last, text.data() + end - word, word);
      const unsigned both = notPlainBytes(_mm_set_epi64x(0, static_cast<long long>(first | std::uint64_t{last} << 32)));
      notPlain = (both & 0xFu) | ((both >> word & 0xFu) << (left - word));
    }
    for (;;) {
      if (notPlain == 0) {
        copyShort(to, text.data() + at, end - at);
        out = to + (end - at);
        return end;
      }
      const auto plain = static_cast<std::size_t>(std::countr_zero(notPlain));
      copyShort(to, text.data() + at, plain);
      to += plain;
      at += plain;
      if (!putGlyphAt(to, text, at, glyphs)) {
        out = to;
        return at;
      }
      notPlain >>= plain + 1;
    }
  }
#endif
  while (at < end && putGlyphAt(to, text, at, glyphs)) {
  }
  out = to;
  return at;
}

const HtmlGlyphs& htmlGlyphs(Charset charset) {
  static std::array<std::once_flag, charsetNames.size()> made;
  static std::array<std::optional<HtmlGlyphs>, charsetNames.size()> tables;
  const auto at = static_cast<std::size_t>(charset);
  std::call_once(made[at], [&] { tables[at].emplace(glyphsOf(charset)); });
  return *tables[at];
}

bool isUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = validUtf8Length(text.substr(at));
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::size_t writeListingCharacter(OutputWriter& page, std::string_view text, const CharsetDecoder& decoder) {
  if (const std::string_view reference = referenceOfByte[static_cast<unsigned char>(text.front())];
      !reference.empty()) {
    page.writeText(reference);
    return 1;
  }
  const ListedCharacter character = decoder.first(text);
  page.writeText(character.utf8);
  return character.length;
}

void writeListingHtml(OutputWriter& page, std::string_view text, const HtmlGlyphs& glyphs,
                      const CharsetDecoder& decoder) {
  for (std::size_t at = 0; at < text.size();) {
    char* out = page.room(OutputWriter::roomLimit);
    at = putGlyphRun(out, text, at, glyphRunLimit, glyphs);
    page.wrote(out);
    if (at < text.size() && glyphs[static_cast<unsigned char>(text[at])].length == 0) {
      at += writeListingCharacter(page, text.substr(at), decoder);
    }
  }
}

char* putListingHtml(char* out, std::string_view text, const HtmlGlyphs& glyphs, const CharsetDecoder& decoder) {
  for (std::size_t at = 0; at < text.size();) {
    at = putGlyphRun(out, text, at, text.size(), glyphs);
    if (at == text.size()) break;
    // A byte with no glyph: the character of several bytes it starts.
    const ListedCharacter character = decoder.first(text.substr(at));
    out = putMarkup(out, character.utf8);
    at += character.length;
  }
  return out;
}

void writeListingHtml(OutputWriter& page, std::string_view text, Charset charset) {
  writeListingHtml(page, text, htmlGlyphs(charset), charsetDecoder(charset));
}

void writeSettingHtml(OutputWriter& page, std::string_view text) {
  if (!isUtf8(text)) {
    writeListingHtml(page, text, Charset::cp437);
    return;
  }
  // Read as a UTF-8 listing: each sequence is its character, or U+FFFD for
  // one a page may not hold; the ASCII bytes are treated as in code page
  // 437, which agrees with ASCII except for the control bytes' pictures.
  writeListingHtml(page, text, Charset::utf8);
}

}  // namespace dirlume
