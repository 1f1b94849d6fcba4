#include "render/json/json_listing_text.h"

#include <cstring>
#include <string>

#include "listing/display_macros.h"

namespace dirlume {
namespace {

constexpr std::size_t byteValues = 256;
constexpr unsigned char firstPrintable = 0x20;
constexpr unsigned char deleteByte = 0x7F;
constexpr unsigned char firstLead = 0x80;

// Eight bytes at a time: whether each is printable ASCII but the quote, the
// backslash and "@" (the bytes of plain_). Bit tricks on the word: a byte
// below the blank, one above "~" or one equal to a mark sets a high bit.
using Word = std::uint64_t;

constexpr bool allPlain(Word word) {
  const Word below = (word - everyByte * firstPrintable) & ~word & highBits;
  const Word above = ((word + everyByte * (0x80 - deleteByte)) | word) & highBits;
  return (below | above | bytesEqual(word, '"') | bytesEqual(word, '\\') | bytesEqual(word, '@')) == 0;
}

// Any byte at any place among plain ones tells as it would alone.
static_assert([] {
  constexpr unsigned byteBits = 8;
  for (unsigned byte = 0; byte < 256; ++byte) {
    const bool plain = byte >= firstPrintable && byte < deleteByte && byte != '"' && byte != '\\' && byte != '@';
    for (unsigned place = 0; place < sizeof(Word); ++place) {
      const Word among = (everyByte * 'a' & ~(Word{0xFF} << place * byteBits)) | Word{byte} << place * byteBits;
      if (allPlain(among) != plain) return false;
    }
  }
  return true;
}());

template <class Entry>
Entry entryOf(std::string_view bytes) {
  Entry entry;
  std::memcpy(entry.bytes.data(), bytes.data(), bytes.size());
  entry.size = static_cast<std::uint8_t>(bytes.size());
  return entry;
}

}  // namespace

JsonListingText::JsonListingText(Charset charset, TextEscapes escapes) : decoder_(charsetDecoder(charset)) {
  const bool multiByte = charset == Charset::utf8;
  for (std::size_t value = 0; value < byteValues; ++value) {
    const char byte = static_cast<char>(value);
    const std::string_view alone(&byte, 1);
    // Lead bytes begin sequences: the decoder reads them with what follows.
    if (multiByte && value >= firstLead) continue;
    // Printable ASCII stands for itself in every charset.
    if (value >= firstPrintable && value < deleteByte) {
      if (escapes == TextEscapes::json && (byte == '"' || byte == '\\')) {
        text_[value] = entryOf<Entry>(std::string{'\\', byte});
      } else if (byte != '@') {
        text_[value] = entryOf<Entry>(alone);
        plain_[value] = true;
      }
    } else {
      text_[value] = entryOf<Entry>(decoder_.first(alone).utf8);
    }
  }
}

char* JsonListingText::writeText(char* out, std::string_view text, PlainBlanks trim) const {
  if (trim == PlainBlanks::bothEnds) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  char* const start = out;
  std::size_t at = 0;
  while (at < text.size()) {
    // Most text is printable ASCII, copied as it is: a word at a time, then
    // the bytes before the first that is not.
    while (text.size() - at >= sizeof(Word)) {
      Word word = 0;
      std::memcpy(&word, text.data() + at, sizeof word);
      if (!allPlain(word)) break;
      std::memcpy(out, &word, sizeof word);
      out += sizeof word;
      at += sizeof word;
    }
    while (at < text.size() && plain_[static_cast<unsigned char>(text[at])]) *out++ = text[at++];
    if (at == text.size()) break;
    const Entry& entry = text_[static_cast<unsigned char>(text[at])];
    if (entry.size != 0) {
      // The whole entry, which is faster than its size; the room allows it.
      std::memcpy(out, entry.bytes.data(), entry.bytes.size());
      out += entry.size;
      ++at;
      continue;
    }
    const std::string_view rest = text.substr(at);
    if (rest.front() == '@') {
      std::size_t code = colourCodeLength(rest);
      if (code == 0) code = displayMacroLength(rest);
      if (code == 0) {
        *out++ = '@';
        code = 1;
      }
      at += code;
      continue;
    }
    // A character of several bytes: nothing in it to escape.
    const ListedCharacter character = decoder_.first(rest);
    std::memcpy(out, character.utf8.data(), character.utf8.size());
    out += character.utf8.size();
    at += character.length;
  }
  // No byte of a character of several, nor of an escape, is a blank.
  while (out > start && out[-1] == ' ') --out;
  return out;
}

}  // namespace dirlume
