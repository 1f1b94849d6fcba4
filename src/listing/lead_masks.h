// Bit masks of a line's first 32 bytes, one bit a byte (bit i for byte i):
// its blanks, its digits and its bytes beyond ASCII. The PCBoard reader
// tells the common shape of a file line from them by fixed positions. And
// the look for one byte in a short line, without a call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dirlume {

inline constexpr std::size_t leadMaskWidth = 32;

struct LeadMasks {
  std::uint32_t blanks = 0;
  std::uint32_t digits = 0;
  std::uint32_t high = 0;  // bytes of 0x80 and above
};

// The masks of the 32 bytes at `bytes`, which must all be readable.
inline LeadMasks leadMasksOf(const char* bytes) {
  LeadMasks masks;
#if defined(__SSE2__)
  constexpr int half = 16;
  const __m128i blank = _mm_set1_epi8(' ');
  const __m128i belowZero = _mm_set1_epi8('0' - 1);
  const __m128i aboveNine = _mm_set1_epi8('9' + 1);
  const auto halfMasks = [&](const char* from, int shift) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    // Signed compares: a byte beyond ASCII is below '0', so no digit.
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(block, belowZero), _mm_cmplt_epi8(block, aboveNine));
    masks.blanks |= static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, blank))) << shift;
    masks.digits |= static_cast<std::uint32_t>(_mm_movemask_epi8(digit)) << shift;
    masks.high |= static_cast<std::uint32_t>(_mm_movemask_epi8(block)) << shift;
  };
  halfMasks(bytes, 0);
  halfMasks(bytes + half, half);
#else
  for (std::size_t at = 0; at < leadMaskWidth; ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    const std::uint32_t bit = std::uint32_t{1} << at;
    if (byte == ' ') masks.blanks |= bit;
    if (byte >= '0' && byte <= '9') masks.digits |= bit;
    if (byte >= 0x80) masks.high |= bit;
  }
#endif
  return masks;
}

// Whether `text` holds `byte`: sixteen bytes at a time with SSE2, the last
// block ending where the text ends, so that no byte past it is read.
inline bool holdsByte(std::string_view text, char byte) {
#if defined(__SSE2__)
  constexpr std::size_t blockSize = 16;
  if (text.size() >= blockSize) {
    const __m128i wanted = _mm_set1_epi8(byte);
    const auto holds = [&](const char* at) {
      return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), wanted)) != 0;
    };
    const char* last = text.data() + text.size() - blockSize;
    for (const char* at = text.data(); at < last; at += blockSize) {
      if (holds(at)) return true;
    }
    return holds(last);
  }
#endif
  return text.find(byte) != std::string_view::npos;
}

}  // namespace dirlume
