// The character sets a listing may be written in, the names the command
// line and the site file give them, and what a listing's bytes read as in
// UTF-8. Code page 437 keeps its own table (text/cp437.h); each of the other
// single-byte sets is taken from the system's iconv the first time it is
// used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace dirlume {

enum class Charset : std::uint8_t {
  cp437,      // the IBM PC's own
  cp850,      // DOS, western Europe
  cp852,      // DOS, central Europe
  cp866,      // DOS, Cyrillic
  cp1252,     // Windows, western Europe
  iso8859_1,  // Latin-1
  utf8,       // UTF-8, a byte of no valid sequence read as code page 437
};

struct CharsetName {
  Charset charset;
  std::string_view name;  // as the command line and the site file spell it
  const char* iconvName;  // what iconv_open knows it by; nullptr for one not read through iconv
};

// In the order of the enum.
inline constexpr std::array<CharsetName, 7> charsetNames = {{
    {Charset::cp437, "cp437", nullptr},
    {Charset::cp850, "cp850", "CP850"},
    {Charset::cp852, "cp852", "CP852"},
    {Charset::cp866, "cp866", "CP866"},
    {Charset::cp1252, "cp1252", "CP1252"},
    {Charset::iso8859_1, "iso-8859-1", "ISO-8859-1"},
    {Charset::utf8, "utf-8", nullptr},
}};

// The charset of a name; nothing for none.
std::optional<Charset> charsetNamed(std::string_view name);
std::string_view nameOf(Charset charset);
// "\"cp437\", \"cp850\", ...": for messages that list the choices.
std::string charsetChoices();

// A character of a listing: its UTF-8 form and how many of the listing's
// bytes it takes.
struct ListedCharacter {
  std::string_view utf8;
  std::size_t length = 1;
};

// How one charset's text reads. Every byte alone reads as some glyph, so
// that a page can hold whatever a listing holds: byte 0 as a blank, bytes 1
// to 31 and 127 as code page 437's pictures (smiley, arrows, house ...) in
// every charset, and a byte the charset leaves undefined or makes a C1
// control (128 to 159 of ISO 8859-1) as U+FFFD. In UTF-8 a valid sequence
// is the character it encodes, or U+FFFD for a C1 control or a
// noncharacter, which a page may not hold; any other byte reads as code
// page 437.
class CharsetDecoder {
 public:
  explicit CharsetDecoder(Charset charset);

  // The character `text` (not empty) begins with.
  ListedCharacter first(std::string_view text) const {
    const auto byte = static_cast<std::uint8_t>(text.front());
    if (multiByte_ && byte >= firstMultiByteLead) return firstOfSequence(text);
    return {bytes_[byte], 1};
  }

 private:
  static constexpr std::uint8_t firstMultiByteLead = 0x80;

  ListedCharacter firstOfSequence(std::string_view text) const;

  std::array<std::string, 256> bytes_;  // each byte read alone
  bool multiByte_;
};

// The decoder of `charset`, made the first time it is asked for and kept
// from then on; safe to ask for from several threads.
const CharsetDecoder& charsetDecoder(Charset charset);

// UTF-8 text written in a charset, so that its decoder reads it back: for
// a listing whose text comes as Unicode (a JSON list) but is shown, like
// every listing, through its charset. A character the charset lacks, and a
// byte of no valid UTF-8, is written as "?"; UTF-8 stays as it is.
class CharsetEncoder {
 public:
  explicit CharsetEncoder(Charset charset);

  std::string encode(std::string_view utf8) const;

 private:
  bool utf8_;
  std::unordered_map<char32_t, char> bytes_;  // each character's byte
};

// The encoder of `charset`, made once, as charsetDecoder.
const CharsetEncoder& charsetEncoder(Charset charset);

}  // namespace dirlume
