// The masks of a line's first 32 bytes and the look for one byte, against
// the same told byte by byte.
#include "listing/lead_masks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace dirlume {
namespace {

TEST(LeadMasks, EachBitTellsItsByte) {
  // Every kind of byte in every place: the bytes 0 to 255 in turn, shifted
  // by one place a round.
  for (int round = 0; round < 8; ++round) {
    std::string bytes(leadMaskWidth, ' ');
    for (std::size_t at = 0; at < bytes.size(); ++at) bytes[at] = static_cast<char>((at * 8 + round) % 256);
    bytes[round] = ' ';
    bytes[31 - round] = '9';
    const LeadMasks masks = leadMasksOf(bytes.data());
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      const auto byte = static_cast<unsigned char>(bytes[at]);
      const std::uint32_t bit = std::uint32_t{1} << at;
      EXPECT_EQ((masks.blanks & bit) != 0, byte == ' ') << at;
      EXPECT_EQ((masks.digits & bit) != 0, byte >= '0' && byte <= '9') << at;
      EXPECT_EQ((masks.high & bit) != 0, byte >= 0x80) << at;
    }
  }
}

TEST(LeadMasks, AByteIsFoundWhereverItStands) {
  for (std::size_t length = 0; length <= 50; ++length) {
    const std::string text(length, 'x');
    EXPECT_FALSE(holdsByte(text, '\t')) << length;
    for (std::size_t at = 0; at < length; ++at) {
      std::string holding = text;
      holding[at] = '\t';
      EXPECT_TRUE(holdsByte(holding, '\t')) << length << " " << at;
    }
  }
  // Only the text's own bytes count, not those after it.
  const std::string longer = std::string(40, 'x') + '\t';
  EXPECT_FALSE(holdsByte(std::string_view(longer).substr(0, 40), '\t'));
  EXPECT_FALSE(holdsByte(std::string_view(longer).substr(3, 20), '\t'));
}

}  // namespace
}  // namespace dirlume
