#include "render/link_address.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <optional>

#include "render/html_text.h"

namespace dirlume {
namespace {

constexpr std::string_view hexDigits = "0123456789ABCDEF";

bool isLetterOrDigit(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// What a path segment keeps as it is.
bool isUnreserved(unsigned char c) { return isLetterOrDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// What a URL keeps as it is (besides "%" before two hex digits): the
// unreserved characters and the delimiters of its parts.
bool isUrlCharacter(unsigned char c) {
  constexpr std::string_view delimiters = ":/?#[]@!$&'()*+,;=";
  return isUnreserved(c) || delimiters.find(static_cast<char>(c)) != std::string_view::npos;
}

// The most one character adds to a segment: four UTF-8 bytes, each written
// as %XX.
constexpr std::size_t longestEncodedCharacter = 12;

// A segment gathered before it is written, so that a name costs one write.
class Segment {
 public:
  void keep(char c) { chars_[size_++] = c; }
  void encode(unsigned char byte) {
    keep('%');
    keep(hexDigits[byte >> 4]);
    keep(hexDigits[byte & 0x0F]);
  }
  bool roomForOneMore() const { return size_ + longestEncodedCharacter <= chars_.size(); }
  void appendTo(std::string& text) {
    text.append(chars_.data(), size_);
    size_ = 0;
  }

 private:
  std::array<char, 128> chars_{};
  std::size_t size_ = 0;
};

bool keptInPrefix(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte == '%') return at + 2 < text.size() && isHexDigit(text[at + 1]) && isHexDigit(text[at + 2]);
  return isUrlCharacter(byte);
}

// The UTF-8 form of the character `text` begins with, percent-encoded: the
// codes below 32 and 127 are their pictures, as the page shows them. Gives
// the number of bytes it took.
std::size_t encodeCharacter(Segment& segment, std::string_view text, const CharsetDecoder& decoder) {
  const ListedCharacter character = decoder.first(text);
  for (char utf8 : character.utf8) segment.encode(static_cast<unsigned char>(utf8));
  return character.length;
}

// The prefix with what a URL does not allow percent-encoded, and "&"
// written as `ampersand`.
std::string encodedPrefix(std::string_view prefix, std::string_view ampersand) {
  const bool utf8 = isUtf8(prefix);
  const CharsetDecoder& cp437 = charsetDecoder(Charset::cp437);
  std::string markup;
  Segment segment;
  for (std::size_t at = 0; at < prefix.size(); ++at) {
    const auto byte = static_cast<unsigned char>(prefix[at]);
    if (byte >= 128 && !utf8) {
      encodeCharacter(segment, prefix.substr(at), cp437);  // one byte, as every code page 437 character
    } else if (!keptInPrefix(prefix, at)) {
      segment.encode(byte);
    } else if (byte == '&') {
      for (char c : ampersand) segment.keep(c);
    } else {
      segment.keep(static_cast<char>(byte));
    }
    if (!segment.roomForOneMore()) segment.appendTo(markup);
  }
  segment.appendTo(markup);
  return markup;
}

}  // namespace

// A name's byte encoded alone, as a link name writes it: at most a
// character of three UTF-8 bytes, each as %XX. `length` is 0 for a lead
// byte of a UTF-8 name, whose character the bytes after it decide.
struct LinkGlyph {
  std::array<char, 15> text{};
  std::uint8_t length = 0;
};
static_assert(sizeof(LinkGlyph) == LinkNames::glyphBytes);

struct LinkGlyphs {
  std::array<LinkGlyph, 256> glyphs{};
  // The byte a byte stays as when its glyph is one byte; 0 for the others.
  std::array<char, 256> kept{};
};

namespace {

constexpr unsigned char firstMultiByteLead = 0x80;

LinkGlyphs linkGlyphsOf(Charset charset, LinkCase linkCase) {
  const CharsetDecoder& decoder = charsetDecoder(charset);
  LinkGlyphs table;
  for (std::size_t value = 0; value < table.glyphs.size(); ++value) {
    if (charset == Charset::utf8 && value >= firstMultiByteLead) continue;
    auto byte = static_cast<unsigned char>(value);
    if (linkCase == LinkCase::lower && byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte - 'A' + 'a');
    Segment segment;
    if (isUnreserved(byte)) {
      segment.keep(static_cast<char>(byte));
    } else if (byte >= 32 && byte < 127) {
      segment.encode(byte);
    } else {
      const char code = static_cast<char>(byte);
      encodeCharacter(segment, std::string_view(&code, 1), decoder);
    }
    std::string text;
    segment.appendTo(text);
    LinkGlyph& glyph = table.glyphs[value];
    text.copy(glyph.text.data(), glyph.text.size());
    glyph.length = static_cast<std::uint8_t>(text.size());
    if (text.size() == 1) table.kept[value] = text.front();
  }
  return table;
}

const LinkGlyphs& linkGlyphs(Charset charset, LinkCase linkCase) {
  constexpr std::size_t cases = 2;
  static std::array<std::once_flag, charsetNames.size() * cases> made;
  static std::array<std::optional<LinkGlyphs>, charsetNames.size() * cases> tables;
  const std::size_t at = static_cast<std::size_t>(charset) * cases + (linkCase == LinkCase::lower ? 1 : 0);
  std::call_once(made[at], [&] { tables[at].emplace(linkGlyphsOf(charset, linkCase)); });
  return *tables[at];
}

// How many bytes of a name one room of the page takes: each may add
// `widestByte`, a character of several bytes a whole character past the
// last, and a glyph is stored 16 bytes at a time.
constexpr std::size_t linkRunLimit =
    (OutputWriter::roomLimit - sizeof(LinkGlyph) - longestEncodedCharacter) / LinkNames::widestByte;

// Encodes name[at, end) (and the rest of a character that starts before
// `end`) at `out`; gives where it stopped in the name and moves `out` past
// what it wrote.
std::size_t putLinkName(char*& out, std::string_view name, std::size_t at, std::size_t end,
                        const LinkGlyphs& glyphs, const CharsetDecoder& decoder) {
  char* to = out;
  while (at < end) {
    // Letters, digits and the few marks a segment keeps, a byte for a byte.
    while (at < end) {
      const char kept = glyphs.kept[static_cast<unsigned char>(name[at])];
      if (kept == 0) break;
      *to++ = kept;
      ++at;
    }
    if (at == end) break;
    const LinkGlyph& glyph = glyphs.glyphs[static_cast<unsigned char>(name[at])];
    if (glyph.length != 0) {
      std::memcpy(to, &glyph, sizeof glyph);
      to += glyph.length;
      ++at;
      continue;
    }
    const ListedCharacter character = decoder.first(name.substr(at));
    for (char utf8 : character.utf8) {
      const auto byte = static_cast<unsigned char>(utf8);
      *to++ = '%';
      *to++ = hexDigits[byte >> 4];
      *to++ = hexDigits[byte & 0x0F];
    }
    at += character.length;
  }
  out = to;
  return at;
}

}  // namespace

std::string pageAddress(std::string_view name) {
  constexpr std::string_view changesMeaning = "%#?:&\"";
  std::string address;
  address.reserve(name.size());
  for (char c : name) {
    if (changesMeaning.find(c) == std::string_view::npos) {
      address += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      address.append(1, '%').append(1, hexDigits[byte >> 4]).append(1, hexDigits[byte & 0x0F]);
    }
  }
  return address;
}

std::string linkPrefixMarkup(std::string_view prefix) { return encodedPrefix(prefix, "&amp;"); }

void writeLinkPrefix(OutputWriter& page, std::string_view prefix) { page.writeText(linkPrefixMarkup(prefix)); }

void writeLinkedSetting(OutputWriter& page, std::string_view address, std::string_view text) {
  if (address.empty()) {
    writeSettingHtml(page, text);
    return;
  }
  page.writeText("<a href=\"");
  writeLinkPrefix(page, address);
  page.writeText("\">");
  writeSettingHtml(page, text);
  page.writeText("</a>");
}

LinkNames::LinkNames(LinkCase linkCase, Charset charset)
    : glyphs_(linkGlyphs(charset, linkCase)), decoder_(charsetDecoder(charset)), lower_(linkCase == LinkCase::lower) {}

namespace {

using Word = std::uint64_t;
constexpr Word everyByte = 0x0101010101010101;
constexpr Word highBits = 0x8080808080808080;

// Eight ASCII bytes with A-Z lower-cased: a byte plus 0x80 - 'A' reaches the
// high bit from "A" on, plus 0x80 - '[' from "[" on, and no sum carries into
// the next byte.
Word lowerCased(Word bytes) {
  constexpr Word fromA = everyByte * (0x80 - 'A');
  constexpr Word pastZ = everyByte * (0x80 - 'Z' - 1);
  constexpr unsigned toCaseBit = 2;  // 0x80 >> 2 is 0x20, the case bit
  const Word upper = (bytes + fromA) & ~(bytes + pastZ) & highBits;
  return bytes | (upper >> toCaseBit);
}

void putWord(char* to, const char* from, bool lower) {
  Word bytes = 0;
  std::memcpy(&bytes, from, sizeof bytes);
  if (lower) bytes = lowerCased(bytes);
  std::memcpy(to, &bytes, sizeof bytes);
}

}  // namespace

char* LinkNames::putUnreserved(char* out, std::string_view name) const {
  constexpr std::size_t word = sizeof(Word);
  constexpr std::size_t half = sizeof(std::uint32_t);
  if (name.size() < half) return put(out, name);
  if (name.size() < word) {
    // The two halves of one word, which overlap for fewer than 8 bytes.
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::memcpy(&first, name.data(), half);
    std::memcpy(&last, name.data() + name.size() - half, half);
    Word bytes = first | Word{last} << 32;
    if (lower_) bytes = lowerCased(bytes);
    first = static_cast<std::uint32_t>(bytes);
    last = static_cast<std::uint32_t>(bytes >> 32);
    std::memcpy(out, &first, half);
    std::memcpy(out + name.size() - half, &last, half);
    return out + name.size();
  }
  // Whole words, the last one ending where the name ends; the words that
  // overlap write the same bytes twice.
  for (std::size_t at = 0; at + word < name.size(); at += word) putWord(out + at, name.data() + at, lower_);
  putWord(out + name.size() - word, name.data() + name.size() - word, lower_);
  return out + name.size();
}

void LinkNames::writeUnreserved(OutputWriter& page, std::string_view name) const {
  if (room(name.size()) > OutputWriter::roomLimit) {
    write(page, name);
    return;
  }
  page.wrote(putUnreserved(page.room(room(name.size())), name));
}

void LinkNames::write(OutputWriter& page, std::string_view name) const {
  for (std::size_t at = 0; at < name.size();) {
    char* out = page.room(OutputWriter::roomLimit);
    at = putLinkName(out, name, at, std::min(name.size(), at + linkRunLimit), glyphs_, decoder_);
    page.wrote(out);
  }
}

char* LinkNames::put(char* out, std::string_view name) const {
  putLinkName(out, name, 0, name.size(), glyphs_, decoder_);
  return out;
}

void writeLinkName(OutputWriter& page, std::string_view name, LinkCase linkCase, Charset charset) {
  LinkNames(linkCase, charset).write(page, name);
}

std::string encodedLinkPrefix(std::string_view prefix) { return encodedPrefix(prefix, "&"); }

void appendLinkName(std::string& address, std::string_view name, LinkCase linkCase, Charset charset) {
  const std::size_t start = address.size();
  address.resize(start + LinkNames::room(name.size()));
  char* const end = LinkNames(linkCase, charset).put(address.data() + start, name);
  address.resize(static_cast<std::size_t>(end - address.data()));
}

}  // namespace dirlume
