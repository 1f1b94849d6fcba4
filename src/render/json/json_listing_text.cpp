#include "render/json/json_listing_text.h"

#include <bit>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// The bytes of `text` from `at` to its end, fewer than sixteen, as a block
// with noughts after them. Read as two words that end where the text ends
// where it is long enough, whose bytes before `at` are shifted out (the
// words are little-endian, as on every processor with SSE2).
__m128i shortBlock(std::string_view text, std::size_t at) {
  static_assert(std::endian::native == std::endian::little);
  constexpr std::size_t wordSize = sizeof(Word);
  constexpr std::size_t byteBits = 8;
  const std::size_t left = text.size() - at;
  const char* const end = text.data() + text.size();
  Word low = 0;
  Word high = 0;
  if (left >= wordSize) {
    std::memcpy(&low, text.data() + at, wordSize);
    if (left > wordSize) {
      std::memcpy(&high, end - wordSize, wordSize);
      high >>= byteBits * (2 * wordSize - left);
    }
  } else if (text.size() >= wordSize) {
    std::memcpy(&low, end - wordSize, wordSize);
    low >>= byteBits * (wordSize - left);
  } else {
    std::memcpy(&low, text.data() + at, left);
  }
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}
#endif

// The run of plain bytes of `text` from `at` copied to `out`; gives the
// index of the first byte after it. With SSE2 sixteen bytes are tested at
// once and copied whole (the room of writeText allows what is copied past
// the run, since every byte takes at least one byte of it): the rest of a
// text shorter than a block is tested in a block of its own, filled up
// with noughts, which are not plain.
std::size_t copyPlain(std::string_view text, std::size_t at, char*& out) {
#if defined(__SSE2__)
  constexpr std::size_t blockSize = 16;
  const __m128i lowest = _mm_set1_epi8(static_cast<char>(firstPrintable));
  const __m128i above = _mm_set1_epi8(static_cast<char>(deleteByte - 1));
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i codeMark = _mm_set1_epi8('@');
  // The bytes of a block that are not plain, as bits.
  const auto notPlain = [&](__m128i block) {
    // A byte from the blank to "~" stays itself when held between them.
    const __m128i held = _mm_max_epu8(_mm_min_epu8(block, above), lowest);
    const __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)),
                                       _mm_cmpeq_epi8(block, codeMark));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(marks, _mm_cmpeq_epi8(held, block)))) ^ 0xFFFFu;
  };
  while (at < text.size()) {
    const std::size_t left = text.size() - at;
    __m128i block;
    if (left >= blockSize) {
      block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    } else {
      block = shortBlock(text, at);
    }
    const unsigned stops = notPlain(block);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
    if (stops != 0) {
      const auto run = static_cast<std::size_t>(std::countr_zero(stops));
      out += run;
      return at + run;
    }
    out += blockSize;
    at += blockSize;
  }
  return at;
#else
  while (text.size() - at >= sizeof(Word)) {
    Word word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    if (!allPlain(word)) break;
    std::memcpy(out, &word, sizeof word);
    out += sizeof word;
    at += sizeof word;
  }
  return at;
#endif
}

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
    // Most text is printable ASCII, copied as it is: a block at a time, then
    // the bytes before the first that is not.
    at = copyPlain(text, at, out);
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
