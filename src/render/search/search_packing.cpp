/*
 * Turns text into a base64 string of raw DEFLATE data and back. Packing compresses first and then
 * codes the bytes as digits; unpacking goes the other way and gives nothing as soon as either step
 * fails. Both ways share one digit table, and each call makes and frees its own libdeflate object,
 * so no state passes from one call to the next.
 */
#include "render/search/search_packing.h"

#include <libdeflate.h>

#include <array>
#include <cstdint>
#include <memory>
#include <new>

namespace dirlume {
namespace {

// The fastest level: a full build packs every record of the board.
constexpr int packingLevel = 1;

// A digit's place here is its value. base64 reads the table forwards and unbase64 builds its
// reverse from it, so the order must stay.
constexpr std::string_view base64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned bitsPerDigit = 6;
constexpr unsigned digitMask = 0x3F;
constexpr std::size_t bytesPerGroup = 3;
constexpr std::size_t digitsPerGroup = 4;
constexpr unsigned byteBits = 8;

// Lets unique_ptr give the object back to libdeflate on every way out, exceptions too.
struct CompressorFree {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
struct DecompressorFree {
  void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

std::string base64(const std::string& bytes) {
  std::string text((bytes.size() / bytesPerGroup) * digitsPerGroup, '\0');
  // Room for the last, partial group as well. This must come before data() is taken, as growing
  // may move the text.
  text.reserve((bytes.size() + bytesPerGroup - 1) / bytesPerGroup * digitsPerGroup);
  std::size_t at = 0;
  char* out = text.data();
  for (; at + bytesPerGroup <= bytes.size(); at += bytesPerGroup) {
    const std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 16 |
                                static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
                                static_cast<unsigned char>(bytes[at + 2]);
    *out++ = base64Digits[(group >> (3 * bitsPerDigit)) & digitMask];
    *out++ = base64Digits[(group >> (2 * bitsPerDigit)) & digitMask];
    *out++ = base64Digits[(group >> bitsPerDigit) & digitMask];
    *out++ = base64Digits[group & digitMask];
  }
  if (at < bytes.size()) {
    std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 16;
    if (at + 1 < bytes.size()) group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    // One byte left gives two digits and two "=", two bytes give three digits and one "=": "M"
    // (77) becomes "TQ==".
    const std::size_t digits = bytes.size() - at + 1;
    for (std::size_t digit = 0; digit < digitsPerGroup; ++digit) {
      text += digit < digits ? base64Digits[(group >> ((3 - digit) * bitsPerDigit)) & digitMask] : '=';
    }
  }
  return text;
}

std::optional<std::string> unbase64(std::string_view text) {
  std::array<int, 256> values{};
  values.fill(-1);
  for (std::size_t at = 0; at < base64Digits.size(); ++at) values[static_cast<unsigned char>(base64Digits[at])] = static_cast<int>(at);
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  std::string bytes;
  bytes.reserve(text.size() * bytesPerGroup / digitsPerGroup);
  std::uint32_t bits = 0;
  unsigned held = 0;
  for (const char c : text) {
    const int value = values[static_cast<unsigned char>(c)];
    if (value < 0) return std::nullopt;
    // Bits already used are shifted out at the top; at most 12 bits count at a time. For "TQ", 19
    // * 64 + 16 = 1232 with 12 held; shifted right by 4 that is 77, "M", and the 4 bits left over
    // are dropped.
    bits = (bits << bitsPerDigit) | static_cast<std::uint32_t>(value);
    held += bitsPerDigit;
    if (held >= byteBits) {
      held -= byteBits;
      bytes += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  return bytes;
}

}  // namespace

std::string packedText(std::string_view text) {
  const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(libdeflate_alloc_compressor(packingLevel));
  if (!compressor) throw std::bad_alloc();
  // The bound covers text that does not compress, so the packing always fits.
  std::string packed(libdeflate_deflate_compress_bound(compressor.get(), text.size()), '\0');
  const std::size_t size =
      libdeflate_deflate_compress(compressor.get(), text.data(), text.size(), packed.data(), packed.size());
  packed.resize(size);
  return base64(packed);
}

std::optional<std::string> unpackedText(std::string_view packed, std::size_t largest) {
  const std::optional<std::string> bytes = unbase64(packed);
  if (!bytes) return std::nullopt;
  const std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
  if (!decompressor) throw std::bad_alloc();
  // The whole limit is allocated up front, however short the text is; a text that needs more makes
  // the decompressor fail.
  std::string text(largest, '\0');
  std::size_t size = 0;
  if (libdeflate_deflate_decompress(decompressor.get(), bytes->data(), bytes->size(), text.data(), text.size(), &size) !=
      LIBDEFLATE_SUCCESS) {
    return std::nullopt;
  }
  text.resize(size);
  return text;
}

}  // namespace dirlume
