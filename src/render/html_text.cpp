#include "render/html_text.h"

#include <algorithm>

#include "text/cp437.h"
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

HtmlGlyph glyphOf(std::string_view text) {
  HtmlGlyph glyph;
  std::copy(text.begin(), text.end(), glyph.bytes.begin());
  glyph.size = static_cast<std::uint8_t>(text.size());
  return glyph;
}

// The first byte from `at` on that cannot be copied as it is.
std::size_t plainRunEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && isPlainHtmlByte(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

}  // namespace

const std::array<HtmlGlyph, 256>& htmlGlyphs() {
  static const std::array<HtmlGlyph, 256> glyphs = [] {
    std::array<HtmlGlyph, 256> all;
    for (std::size_t code = 0; code < all.size(); ++code) all[code] = glyphOf(cp437Utf8(static_cast<std::uint8_t>(code)));
    for (const Reference& reference : references) all[static_cast<unsigned char>(reference.byte)] = glyphOf(reference.text);
    return all;
  }();
  return glyphs;
}

bool isUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = validUtf8Length(text.substr(at));
    if (length == 0) return false;
    at += length;
  }
  return true;
}

void writeCp437Html(OutputWriter& page, std::string_view text) {
  const std::array<HtmlGlyph, 256>& glyphs = htmlGlyphs();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = plainRunEnd(text, at);
    page.writeText(text.substr(at, end - at));
    if (end == text.size()) break;
    page.writeText(glyphs[static_cast<unsigned char>(text[end])].text());
    at = end + 1;
  }
}

void writeSettingHtml(OutputWriter& page, std::string_view text) {
  if (!isUtf8(text)) {
    writeCp437Html(page, text);
    return;
  }
  // UTF-8 sequences of two bytes or more hold no byte below 128, so they
  // are copied; the ASCII bytes are treated as in code page 437, which
  // agrees with ASCII except for the control bytes' pictures.
  const std::array<HtmlGlyph, 256>& glyphs = htmlGlyphs();
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at;
    while (end < text.size()) {
      const auto byte = static_cast<unsigned char>(text[end]);
      if (byte < 128 && !isPlainHtmlByte(byte)) break;
      ++end;
    }
    page.writeText(text.substr(at, end - at));
    if (end == text.size()) break;
    page.writeText(glyphs[static_cast<unsigned char>(text[end])].text());
    at = end + 1;
  }
}

}  // namespace dirlume
