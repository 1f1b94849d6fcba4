#include "conversion/link_address.h"

#include <array>

#include "conversion/html_text.h"
#include "text/cp437.h"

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

void writePercentEncoded(PageWriter& page, unsigned char byte) {
  const std::array<char, 3> encoded = {'%', hexDigits[byte >> 4], hexDigits[byte & 0x0F]};
  page.writeText({encoded.data(), encoded.size()});
}

bool keptInPrefix(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte == '%') return at + 2 < text.size() && isHexDigit(text[at + 1]) && isHexDigit(text[at + 2]);
  return isUrlCharacter(byte);
}

// The UTF-8 form of a code page 437 code, percent-encoded: the codes below
// 32 and 127 are their pictures, as the page shows them.
void writeGlyphEncoded(PageWriter& page, unsigned char code) {
  for (char utf8 : cp437Utf8(code)) writePercentEncoded(page, static_cast<unsigned char>(utf8));
}

}  // namespace

void writeLinkPrefix(PageWriter& page, std::string_view prefix) {
  const bool utf8 = isUtf8(prefix);
  for (std::size_t at = 0; at < prefix.size(); ++at) {
    const auto byte = static_cast<unsigned char>(prefix[at]);
    if (byte >= 128 && !utf8) {
      writeGlyphEncoded(page, byte);
    } else if (!keptInPrefix(prefix, at)) {
      writePercentEncoded(page, byte);
    } else {
      page.writeText(byte == '&' ? std::string_view("&amp;") : prefix.substr(at, 1));
    }
  }
}

void writeLinkName(PageWriter& page, std::string_view name, LinkCase linkCase) {
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (linkCase == LinkCase::lower && byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte - 'A' + 'a');
    if (isUnreserved(byte)) {
      const char kept = static_cast<char>(byte);
      page.writeText({&kept, 1});
    } else if (byte >= 32 && byte < 127) {
      writePercentEncoded(page, byte);
    } else {
      writeGlyphEncoded(page, byte);
    }
  }
}

}  // namespace dirlume
