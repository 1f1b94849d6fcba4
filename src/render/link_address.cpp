#include "render/link_address.h"

#include <array>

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
  void writeTo(OutputWriter& page) {
    page.writeText({chars_.data(), size_});
    size_ = 0;
  }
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

// Each piece of the encoded name to `flush`, at most a segment at a time.
template <class Flush>
void encodeName(std::string_view name, LinkCase linkCase, Charset charset, Flush flush) {
  const CharsetDecoder& decoder = charsetDecoder(charset);
  Segment segment;
  for (std::size_t at = 0; at < name.size();) {
    auto byte = static_cast<unsigned char>(name[at]);
    if (linkCase == LinkCase::lower && byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte - 'A' + 'a');
    if (isUnreserved(byte)) {
      segment.keep(static_cast<char>(byte));
      ++at;
    } else if (byte >= 32 && byte < 127) {
      segment.encode(byte);
      ++at;
    } else {
      at += encodeCharacter(segment, name.substr(at), decoder);
    }
    if (!segment.roomForOneMore()) flush(segment);
  }
  flush(segment);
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

void writeLinkName(OutputWriter& page, std::string_view name, LinkCase linkCase, Charset charset) {
  encodeName(name, linkCase, charset, [&](Segment& segment) { segment.writeTo(page); });
}

std::string encodedLinkPrefix(std::string_view prefix) { return encodedPrefix(prefix, "&"); }

void appendLinkName(std::string& address, std::string_view name, LinkCase linkCase, Charset charset) {
  encodeName(name, linkCase, charset, [&](Segment& segment) { segment.appendTo(address); });
}

}  // namespace dirlume
