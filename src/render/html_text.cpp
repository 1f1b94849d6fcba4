#include "render/html_text.h"

#include <array>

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

// The first byte from `at` on that cannot be copied as it is.
std::size_t plainRunEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && isPlainHtmlByte(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

}  // namespace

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

void writeListingHtml(OutputWriter& page, std::string_view text, Charset charset) {
  const CharsetDecoder& decoder = charsetDecoder(charset);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = plainRunEnd(text, at);
    page.writeText(text.substr(at, end - at));
    if (end == text.size()) break;
    at = end + writeListingCharacter(page, text.substr(end), decoder);
  }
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
