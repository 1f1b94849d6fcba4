#include "render/classic/classic_row.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "errors/run_error.h"
#include "listing/pcboard_columns.h"
#include "render/classic/classic_markup.h"
#include "render/classic/listing_entry.h"

namespace dirlume {
namespace {

constexpr std::size_t nameWidth = pcboardNameColumns.width;
constexpr std::size_t sizeAt = pcboardSizeColumns.first - 1;
constexpr std::size_t dateAt = pcboardDateColumns.first - 1;
constexpr std::size_t fieldWidth = pcboardSizeColumns.width;
static_assert(pcboardDateColumns.width == fieldWidth);
constexpr std::size_t descriptionAt = pcboardDescriptionColumns.first - 1;
// A line this long has every column whole; its description may be empty.
constexpr std::size_t wholeColumns = descriptionAt;
constexpr std::size_t blockSize = 16;
static_assert(nameWidth <= blockSize && wholeColumns >= blockSize);

constexpr std::string_view linkEnd = "\">";
// The most an encoded name takes: each byte as three.
constexpr std::size_t encodedNameRoom = 3 * nameWidth;
// From the link's address to the description cell's start, with a block of
// room to spare for the stores of whole blocks.
constexpr std::size_t middleRoom = encodedNameRoom + linkEnd.size() + blockSize + RowMarkup::nameEnd.size() +
                                   blockSize + RowMarkup::sizeEnd.size() + blockSize + RowMarkup::dateEnd.size();

// A row's start and link prefix up to this long go into the room of the
// rest of the row: with the longest description, all of it fits the buffer.
constexpr std::size_t longestHeadInRoom = 1024;
constexpr auto longestLine = static_cast<std::size_t>(maxTextLength);
static_assert(longestHeadInRoom + middleRoom + longestLine <= OutputWriter::bufferSize);

char* put(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

char withoutAngleBracket(char byte) { return byte == '<' ? '(' : byte == '>' ? ')' : byte; }

#if defined(__SSE2__)
__m128i replacedBrackets(__m128i block) {
  // "<" (60) becomes "(" (40), ">" (62) becomes ")" (41).
  const __m128i opening = _mm_cmpeq_epi8(block, _mm_set1_epi8('<'));
  const __m128i closing = _mm_cmpeq_epi8(block, _mm_set1_epi8('>'));
  block = _mm_sub_epi8(block, _mm_and_si128(opening, _mm_set1_epi8('<' - '(')));
  return _mm_sub_epi8(block, _mm_and_si128(closing, _mm_set1_epi8('>' - ')')));
}
#endif

// Sixteen bytes from `from` to `to`, their angle brackets replaced.
void copyBlock(const char* from, char* to) {
#if defined(__SSE2__)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                   replacedBrackets(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from))));
#else
  for (std::size_t at = 0; at < blockSize; ++at) to[at] = withoutAngleBracket(from[at]);
#endif
}

// Eight bytes, the same way.
void copyField(const char* from, char* to) {
#if defined(__SSE2__)
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to),
                   replacedBrackets(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from))));
#else
  for (std::size_t at = 0; at < fieldWidth; ++at) to[at] = withoutAngleBracket(from[at]);
#endif
}

// `size` bytes, the same way; `to` does not overlap `from`. Whole blocks
// and fields, the last overlapping the one before, where the text has one.
void copyText(const char* from, std::size_t size, char* to) {
  if (size < blockSize) {
    if (size < fieldWidth) {
      for (std::size_t at = 0; at < size; ++at) to[at] = withoutAngleBracket(from[at]);
    } else {
      copyField(from, to);
      copyField(from + size - fieldWidth, to + size - fieldWidth);
    }
    return;
  }
  std::size_t at = 0;
  for (; at + blockSize <= size; at += blockSize) copyBlock(from + at, to + at);
  // The tail as a last whole block that overlaps the one before.
  if (at < size) copyBlock(from + size - blockSize, to + size - blockSize);
}

void writeText(OutputWriter& page, std::string_view text) {
  if (text.empty()) return;
  char* const out = page.room(text.size());
  copyText(text.data(), text.size(), out);
  page.wrote(out + text.size());
}

// The first 16 bytes of a line as its name columns show: angle brackets
// replaced, A to Z lower-cased; which of them are blanks, and which a link
// address encodes (a double quote; a colon or an ampersand).
struct NameBlock {
  char bytes[2 * blockSize];  // the second half zeros, so that any 16 from the first 16 may be read
  unsigned blanks;
  unsigned quotes;
  unsigned schemeMarks;
};

NameBlock nameBlockOf(const char* line) {
  NameBlock name{};
#if defined(__SSE2__)
  __m128i block = replacedBrackets(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line)));
  // A to Z: bytes from 65 to 90, signed, so that bytes above 127 stay out.
  const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8('A' - 1)),
                                      _mm_cmplt_epi8(block, _mm_set1_epi8('Z' + 1)));
  block = _mm_add_epi8(block, _mm_and_si128(upper, _mm_set1_epi8('a' - 'A')));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(name.bytes), block);
  const auto positionsOf = [&](char byte) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(byte))));
  };
  name.blanks = positionsOf(' ');
  name.quotes = positionsOf('"');
  name.schemeMarks = positionsOf(':') | positionsOf('&');
#else
  const auto lowerCase = [](char byte) {
    const bool upper = static_cast<unsigned char>(byte - 'A') < 26;
    return static_cast<char>(byte + (upper ? 'a' - 'A' : 0));
  };
  name.blanks = 0;
  name.quotes = 0;
  name.schemeMarks = 0;
  for (std::size_t at = 0; at < blockSize; ++at) {
    const char byte = lowerCase(withoutAngleBracket(line[at]));
    name.bytes[at] = byte;
    if (byte == ' ') name.blanks |= 1U << at;
    if (byte == '"') name.quotes |= 1U << at;
    if (byte == ':' || byte == '&') name.schemeMarks |= 1U << at;
  }
#endif
  return name;
}

}  // namespace

ClassicRowWriter::ClassicRowWriter(std::string_view linkPrefix)
    : linkPrefix_(linkPrefix),
      encodesSchemeMarks_(linkPrefix.find_first_of("/?#") == std::string_view::npos) {
  rowHead_.append(RowMarkup::rowStart).append("<a href=\"").append(linkPrefix);
}

void ClassicRowWriter::write(OutputWriter& page, std::string_view line) {
  // (Longer lines than a listing has are cut too, written in pieces.)
  if (line.size() < wholeColumns || line.size() > longestLine) {
    writeCut(page, line);
    return;
  }
  const NameBlock name = nameBlockOf(line.data());
  constexpr unsigned nameColumns = (1U << nameWidth) - 1;
  const unsigned named = ~name.blanks & nameColumns;
  const std::string_view description = line.substr(descriptionAt);
  if (named == 0) {
    // More description for the row above, directly after what it has.
    writeText(page, description);
    return;
  }
  // The name's blanks trimmed at both ends.
  const auto first = static_cast<std::size_t>(std::countr_zero(named));
  const std::size_t end = nameWidth - static_cast<std::size_t>(std::countl_zero(named << (32 - nameWidth)));
  const std::string_view nameText(name.bytes + first, end - first);

  // The whole row in one room where the prefix is short; a long one is
  // written on its own first.
  const bool headInRoom = rowHead_.size() <= longestHeadInRoom;
  if (!headInRoom) page.writeText(rowHead_);
  char* const start = page.room((headInRoom ? rowHead_.size() : 0) + middleRoom + description.size());
  char* to = headInRoom ? put(start, rowHead_) : start;
  const unsigned encoded = (name.quotes | (encodesSchemeMarks_ ? name.schemeMarks : 0)) & nameColumns;
  if (encoded == 0) {
    std::memcpy(to, nameText.data(), blockSize);
    to += nameText.size();
  } else {
    for (const char c : nameText) {
      if (c == '"') {
        to = put(to, "%22");
      } else if (encodesSchemeMarks_ && c == ':') {
        to = put(to, "%3A");
      } else if (encodesSchemeMarks_ && c == '&') {
        to = put(to, "%26");
      } else {
        *to++ = c;
      }
    }
  }
  to = put(to, linkEnd);
  std::memcpy(to, nameText.data(), blockSize);
  to += nameText.size();
  to = put(to, RowMarkup::nameEnd);
  copyField(line.data() + sizeAt, to);
  to = put(to + fieldWidth, RowMarkup::sizeEnd);
  copyField(line.data() + dateAt, to);
  to = put(to + fieldWidth, RowMarkup::dateEnd);
  copyText(description.data(), description.size(), to);
  page.wrote(to + description.size());
}

void ClassicRowWriter::writeCut(OutputWriter& page, std::string_view line) {
  cut_.assign(line);
  const ListingEntry entry = splitListingLine(cut_);
  if (entry.name.empty()) {
    page.writeText(entry.description);
    return;
  }
  page.writeText(RowMarkup::rowStart);
  page.writeText("<a href=\"");
  writeLinkAddress(page, linkPrefix_, entry.name);
  page.writeText(linkEnd);
  page.writeText(entry.name);
  page.writeText(RowMarkup::nameEnd);
  writeSizeCell(page, entry.size);
  writeDateCell(page, entry.date);
  page.writeText(entry.description);
}

}  // namespace dirlume
