#include "text/charsets.h"

#include <iconv.h>

#include <mutex>

#include "text/choices.h"
#include "text/cp437.h"
#include "text/page_characters.h"
#include "text/utf8.h"

namespace dirlume {
namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

constexpr std::uint8_t firstPrintableByte = 0x20;
constexpr std::uint8_t deleteByte = 0x7F;

constexpr bool rowsInEnumOrder() {
  for (std::size_t at = 0; at < charsetNames.size(); ++at) {
    if (charsetNames[at].charset != static_cast<Charset>(at)) return false;
  }
  return true;
}
static_assert(rowsInEnumOrder(), "the charset names in the order of the enum");

const CharsetName& rowOf(Charset charset) { return charsetNames[static_cast<std::size_t>(charset)]; }

// The bytes whose code page 437 pictures every charset shows: the C0
// controls and DEL, which HTML cannot hold.
bool isPictureByte(std::uint8_t byte) { return byte < firstPrintableByte || byte == deleteByte; }

// Whether a page can hold the character of a valid UTF-8 sequence, which is
// never below 32 here: the bytes below are pictures.
bool pageMayHold(std::string_view sequence) { return !isForbiddenInPages(utf8SequenceCharacter(sequence)); }

// A single-byte charset read through iconv, one byte at a time.
class ByteConverter {
 public:
  explicit ByteConverter(const char* charset) : converter_(iconv_open("UTF-8", charset)) {}
  ~ByteConverter() {
    if (opened()) iconv_close(converter_);
  }
  ByteConverter(const ByteConverter&) = delete;
  ByteConverter& operator=(const ByteConverter&) = delete;

  // The byte read alone, as a character a page can hold; U+FFFD for a byte
  // iconv refuses (as it refuses every byte of a charset it does not know).
  std::string convert(std::uint8_t byte) {
    if (!opened()) return std::string(replacementCharacter);
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    char in = static_cast<char>(byte);
    char* inAt = &in;
    std::size_t inLeft = 1;
    std::array<char, 8> out{};
    char* outAt = out.data();
    std::size_t outLeft = out.size();
    if (iconv(converter_, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1)) {
      return std::string(replacementCharacter);
    }
    const std::string_view utf8(out.data(), static_cast<std::size_t>(outAt - out.data()));
    const bool one = !utf8.empty() && validUtf8Length(utf8) == utf8.size();
    return std::string(one && pageMayHold(utf8) ? utf8 : replacementCharacter);
  }

 private:
  bool opened() const { return converter_ != reinterpret_cast<iconv_t>(-1); }

  iconv_t converter_;
};

}  // namespace

std::optional<Charset> charsetNamed(std::string_view name) {
  for (const CharsetName& row : charsetNames) {
    if (row.name == name) return row.charset;
  }
  return std::nullopt;
}

std::string_view nameOf(Charset charset) { return rowOf(charset).name; }

std::string charsetChoices() {
  std::vector<std::string> names;
  for (const CharsetName& row : charsetNames) names.emplace_back(row.name);
  return quotedChoices(names);
}

CharsetDecoder::CharsetDecoder(Charset charset) : multiByte_(charset == Charset::utf8) {
  const char* iconvName = rowOf(charset).iconvName;
  if (!iconvName) {
    for (std::size_t byte = 0; byte < bytes_.size(); ++byte) bytes_[byte] = cp437Utf8(static_cast<std::uint8_t>(byte));
    return;
  }
  ByteConverter converter(iconvName);
  for (std::size_t byte = 0; byte < bytes_.size(); ++byte) {
    const auto code = static_cast<std::uint8_t>(byte);
    bytes_[byte] = isPictureByte(code) ? std::string(cp437Utf8(code)) : converter.convert(code);
  }
}

ListedCharacter CharsetDecoder::firstOfSequence(std::string_view text) const {
  const std::size_t length = validUtf8Length(text);
  if (length == 0) return {bytes_[static_cast<std::uint8_t>(text.front())], 1};
  const std::string_view sequence = text.substr(0, length);
  return {pageMayHold(sequence) ? sequence : replacementCharacter, length};
}

CharsetEncoder::CharsetEncoder(Charset charset) : utf8_(charset == Charset::utf8) {
  if (utf8_) return;
  // Printable ASCII first, so that a blank is 0x20 and not byte 0, which
  // reads as one too; of two bytes that read alike the lower is written.
  const CharsetDecoder decoder(charset);
  auto take = [&](unsigned byte) {
    const char code = static_cast<char>(byte);
    const std::string_view glyph = decoder.first(std::string_view(&code, 1)).utf8;
    if (glyph != replacementCharacter) bytes_.emplace(utf8SequenceCharacter(glyph), code);
  };
  for (unsigned byte = firstPrintableByte; byte < deleteByte; ++byte) take(byte);
  for (unsigned byte = 0; byte < 256; ++byte) take(byte);
}

std::string CharsetEncoder::encode(std::string_view utf8) const {
  std::string text;
  text.reserve(utf8.size());
  while (!utf8.empty()) {
    const std::size_t length = validUtf8Length(utf8);
    if (length == 0) {
      text += '?';
      utf8.remove_prefix(1);
      continue;
    }
    const std::string_view character = utf8.substr(0, length);
    if (utf8_) {
      text += character;
    } else {
      const auto byte = bytes_.find(utf8SequenceCharacter(character));
      text += byte == bytes_.end() ? '?' : byte->second;
    }
    utf8.remove_prefix(length);
  }
  return text;
}

const CharsetEncoder& charsetEncoder(Charset charset) {
  static std::array<std::once_flag, charsetNames.size()> made;
  static std::array<std::optional<CharsetEncoder>, charsetNames.size()> encoders;
  const auto at = static_cast<std::size_t>(charset);
  std::call_once(made[at], [&] { encoders[at].emplace(charset); });
  return *encoders[at];
}

const CharsetDecoder& charsetDecoder(Charset charset) {
  static std::array<std::once_flag, charsetNames.size()> made;
  static std::array<std::optional<CharsetDecoder>, charsetNames.size()> decoders;
  const auto at = static_cast<std::size_t>(charset);
  std::call_once(made[at], [&] { decoders[at].emplace(charset); });
  return *decoders[at];
}

}  // namespace dirlume
