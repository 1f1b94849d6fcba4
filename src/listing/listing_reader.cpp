#include "listing/listing_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "errors/run_error.h"

namespace dirlume {
namespace {

constexpr unsigned char endOfFileMarkByte = 26;  // Ctrl-Z
constexpr bool isLineStop(char byte) { return byte == '\r' || byte == '\n' || byte == '\0' || byte == endOfFileMarkByte; }

// The first byte from `from` on that stops the copying of a line run. All of
// them are below 27, so a block of bytes is tested for such a byte at once,
// and only a byte the test flags is looked at alone: sixteen at a time with
// SSE2, else eight in a word (in a little-endian word the lowest byte the
// test flags is exactly the first byte below 27; bytes above it may be
// flagged falsely).
// `passedLow` is set when a byte below 27 that stops nothing (a TAB, above
// all) is passed on the way.
// Inlined into nextLine, where most lines are found, so that `passedLow`
// stays in a register.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline const char* findLineStop(const char* from, const char* end, bool& passedLow) {
#if defined(__SSE2__)
  constexpr int blockSize = 16;
  const __m128i highestFlagged = _mm_set1_epi8(static_cast<char>(endOfFileMarkByte));
  // The bytes of the block at `at` that are at most 26, as bits: a byte at
  // most 26 is its own minimum with 26.
  const auto flaggedIn = [&](const char* at) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(block, highestFlagged), block)));
  };
  // Two blocks a step while two are left, then one.
  const auto firstStop = [&](const char* at, std::uint32_t flagged) -> const char* {
    while (flagged != 0) {
      const char* candidate = at + std::countr_zero(flagged);
      if (isLineStop(*candidate)) return candidate;
      passedLow = true;
      flagged &= flagged - 1;
    }
    return nullptr;
  };
  while (end - from >= 2 * blockSize) {
    if (const std::uint32_t flagged = flaggedIn(from) | (flaggedIn(from + blockSize) << blockSize); flagged != 0) {
      if (const char* stop = firstStop(from, flagged)) return stop;
    }
    from += 2 * blockSize;
  }
  if (end - from >= blockSize) {
    if (const char* stop = firstStop(from, flaggedIn(from))) return stop;
    from += blockSize;
  }
#else
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highBits = 0x8080808080808080;
    while (end - from >= 8) {
      std::uint64_t word;
      std::memcpy(&word, from, 8);
      std::uint64_t below27 = (word - ones * 27) & ~word & highBits;
      if (below27 == 0) {
        from += 8;
        continue;
      }
      const char* candidate = from + std::countr_zero(below27) / 8;
      if (isLineStop(*candidate)) return candidate;
      passedLow |= static_cast<unsigned char>(*candidate) <= endOfFileMarkByte;
      from = candidate + 1;
    }
  }
#endif
  for (; from != end && !isLineStop(*from); ++from) passedLow |= static_cast<unsigned char>(*from) <= endOfFileMarkByte;
  return from;
}

void appendToLine(std::string& line, const char* bytes, std::size_t count) {
  if (line.size() + count > static_cast<std::size_t>(maxTextLength)) raiseError(illegalFunctionCall);
  line.append(bytes, count);
}

}  // namespace

ListingReader::ListingReader(std::unique_ptr<ByteSource> source)
    : source_(std::move(source)), buffer_(std::make_unique_for_overwrite<char[]>(bufferSize)) {}

bool ListingReader::fill() {
  if (ended_) return false;
  count_ = source_->read(buffer_.get(), bufferSize);
  position_ = 0;
  if (count_ == 0) ended_ = true;
  return !ended_;
}

void ListingReader::passEndMarks() {
  for (;;) {
    while (position_ < count_ && (buffer_[position_] == endOfFileMark || buffer_[position_] == '\0')) ++position_;
    if (position_ < count_) {
      markPassed_ = true;
      return;
    }
    if (!fill()) return;
  }
}

bool ListingReader::refill() {
  if (ended_) return false;
  if (position_ == count_ && !fill()) return false;
  // Ctrl-Z's at the start of a line are passed over.
  if (buffer_[position_] == endOfFileMark) passEndMarks();
  return !ended_;
}

void ListingReader::raiseInputPastEnd() { raiseError(inputPastEnd); }

std::string_view ListingReader::availableLine() {
  const char* start = buffer_.get() + position_;
  const char* end = buffer_.get() + count_;
  bool passedLow = false;
  const char* stop = findLineStop(start, end, passedLow);
  // A line ended by LF, or by CR with the byte after it in the buffer too:
  // nothing to gather, and nothing to read past it that would refill the
  // buffer under the view.
  if (stop != end && (*stop == '\n' || (*stop == '\r' && stop + 1 != end))) {
    const auto length = static_cast<std::size_t>(stop - start);
    if (length > static_cast<std::size_t>(maxTextLength)) raiseError(illegalFunctionCall);
    position_ += length + 1;
    if (*stop == '\r' && stop[1] == '\n') ++position_;
    lineMayHoldTab_ = passedLow;
    return {start, length};
  }
  readLine(crossing_);
  lineMayHoldTab_ = true;
  return crossing_;
}

void ListingReader::readLine(std::string& line) {
  line.clear();
  if (!byteAvailable()) raiseError(inputPastEnd);
  for (;;) {
    if (position_ == count_ && !fill()) return;
    const char* start = buffer_.get() + position_;
    bool passedLow = false;
    const char* stop = findLineStop(start, buffer_.get() + count_, passedLow);
    appendToLine(line, start, static_cast<std::size_t>(stop - start));
    position_ += static_cast<std::size_t>(stop - start);
    if (position_ == count_) continue;
    if (*stop == endOfFileMark) {
      // Ends the line, and the listing when nothing but Ctrl-Z's and NULs
      // come after it.
      passEndMarks();
      return;
    }
    ++position_;
    if (*stop == '\0') continue;
    if (*stop == '\r' && (position_ < count_ || fill()) && buffer_[position_] == '\n') ++position_;
    return;
  }
}

}  // namespace dirlume
