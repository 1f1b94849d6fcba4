/*
 * Builds quoted JSON strings from bytes that may not be valid UTF-8. A run of plain ASCII is
 * appended in one piece; the character that ends it is then escaped, replaced or copied, and the
 * loop goes on behind it. Both functions take this one path, and empty text gives just the two
 * quotes.
 */
#include "render/json/json_text.h"

#include "text/page_characters.h"
#include "text/utf8.h"

#include <array>
#include <cstdint>

namespace dirlume {
namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// Printable ASCII but the quote and the backslash: written as it is. A
// table, since every byte of every text is looked up.
constexpr std::array<bool, 256> plainJsonBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

bool isPlainJsonByte(char c) { return plainJsonBytes[static_cast<unsigned char>(c)]; }

}  // namespace

std::string jsonString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  appendJsonString(out, text);
  return out;
}

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  while (!text.empty()) {
    std::size_t plain = 0;
    while (plain < text.size() && isPlainJsonByte(text[plain])) ++plain;
    out.append(text.substr(0, plain));
    text.remove_prefix(plain);
    if (text.empty()) break;
    const char c = text.front();
    const std::size_t length = validUtf8Length(text);
    if (length == 0) {
      out += replacementCharacter;
      // One byte is dropped, not the whole broken sequence: the loop moves on, and valid text
      // right after the bad byte is kept.
      text.remove_prefix(1);
      continue;
    }
    if (length > 1) {
      const std::string_view sequence = text.substr(0, length);
      out.append(isForbiddenInPages(utf8SequenceCharacter(sequence)) ? replacementCharacter : sequence);
    } else if (c == '"' || c == '\\') {
      out.append(1, '\\').append(1, c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (static_cast<std::uint8_t>(c) < 0x20) {
      constexpr std::string_view hex = "0123456789abcdef";
      out.append("\\u00").append(1, hex[static_cast<std::uint8_t>(c) >> 4]).append(1, hex[c & 0xF]);
    } else {
      // Byte 0x7F comes here: the table leaves it out, but JSON needs no escape for it.
      out += c;
    }
    text.remove_prefix(length);
  }
  out += '"';
}

}  // namespace dirlume
