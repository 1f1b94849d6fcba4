// A listing's text written straight into a JSON list: its bytes read
// through a table made once per charset, into the inside of a JSON string
// (UTF-8 with the quote and the backslash escaped, @X codes and display
// macros left out). A file's link is written by LinkNames
// (render/link_address.h), as the pages write it. What the table gives is valid UTF-8 a page may hold by how they are made, so it is
// written as it is, never checked again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "render/pcboard_text.h"
#include "text/charsets.h"

namespace dirlume {

// Eight bytes as a word: whether any of them is `mark`, and whether any is
// a quote or a backslash. Bit tricks: a byte equal to the mark leaves a
// high bit set.
inline constexpr std::uint64_t everyByte = 0x0101010101010101;
inline constexpr std::uint64_t highBits = 0x8080808080808080;

constexpr std::uint64_t bytesEqual(std::uint64_t word, unsigned char mark) {
  const std::uint64_t differs = word ^ (everyByte * mark);
  return (differs - everyByte) & ~differs & highBits;
}

constexpr bool holdsQuoteOrBackslash(std::uint64_t word) {
  return (bytesEqual(word, '"') | bytesEqual(word, '\\')) != 0;
}

// How the quote and the backslash are written: escaped for a JSON string,
// or as they are, for a record's plain text.
enum class TextEscapes { json, none };

class JsonListingText {
 public:
  explicit JsonListingText(Charset charset, TextEscapes escapes = TextEscapes::json);

  // The most bytes `writeText` writes for a text of
  // `bytes` bytes, with the room each write of a whole table entry needs.
  static constexpr std::size_t room(std::size_t bytes) { return bytes * mostPerByte + sizeof(Entry::bytes); }

  // The listing's text as plain text does (appendPlainText: decoded, codes
  // and macros left out, blanks trimmed as `trim` says), escaped for a JSON
  // string (without its quotes) when the tables escape; at `out`, which has room(text.size())
  // bytes. Gives the end of what it wrote.
  char* writeText(char* out, std::string_view text, PlainBlanks trim) const;

 private:
  // What one byte becomes; `size` 0 for a byte read by the decoder instead
  // (the lead byte of a UTF-8 sequence) or, in the text, "@", which may
  // start a code.
  struct Entry {
    std::array<char, 15> bytes{};
    std::uint8_t size = 0;
  };
  // A byte of no valid UTF-8 as U+FFFD, three bytes; an escape is two, and
  // a character of several bytes comes from as many.
  static constexpr std::size_t mostPerByte = 3;

  const CharsetDecoder& decoder_;
  std::array<bool, 256> plain_{};  // printable ASCII that stands for itself in a JSON string
  std::array<Entry, 256> text_{};
};

}  // namespace dirlume
