#include "render/size_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace dirlume {
namespace {

TEST(SizeText, ReadableAndExactSizes) {
  struct Case {
    std::int64_t bytes;
    const char* readable;
    const char* exact;
  };
  const Case cases[] = {
      {0, "0 bytes", "0 bytes"},
      {1, "1 byte", "1 byte"},
      {1023, "1023 bytes", "1,023 bytes"},
      {1024, "1.0 KB", "1,024 bytes"},
      {48128, "47 KB", "48,128 bytes"},
      {10188, "9.9 KB", "10,188 bytes"},
      {10189, "10 KB", "10,189 bytes"},  // 9.95 KB and more show no decimal
      {1048524, "1024 KB", "1,048,524 bytes"},
      {1048525, "1.0 MB", "1,048,525 bytes"},
      {1258291, "1.2 MB", "1,258,291 bytes"},
      {3650722201, "3.4 GB", "3,650,722,201 bytes"},
      // Every count of digits in its groups, and the signs.
      {100, "100 bytes", "100 bytes"},
      {100000, "98 KB", "100,000 bytes"},
      {999999, "977 KB", "999,999 bytes"},
      {12345678901234, "11 TB", "12,345,678,901,234 bytes"},
      {std::numeric_limits<std::int64_t>::max(), "8388608 TB", "9,223,372,036,854,775,807 bytes"},
      {-1, "-1 bytes", "-1 bytes"},
      {-1234, "-1234 bytes", "-1,234 bytes"},
      {-123456, "-123456 bytes", "-123,456 bytes"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808 bytes", "-9,223,372,036,854,775,808 bytes"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readableSize(c.bytes), c.readable) << c.bytes;
    EXPECT_EQ(readableSizeText(c.bytes).text(), c.readable) << c.bytes;
    EXPECT_EQ(exactSizeText(c.bytes).text(), c.exact) << c.bytes;
  }
}

// The readable size as the double it is printed from, for the test below.
std::string readableByPrintingTheDouble(std::int64_t bytes) {
  constexpr const char* units[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  while (value >= 1023.95 && unit + 1 < 4) {
    value /= 1024;
    ++unit;
  }
  char digits[64];
  const char* end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, value < 9.95 ? 1 : 0).ptr;
  std::string text(digits, static_cast<std::size_t>(end - digits));
  text.append(" ").append(units[unit]);
  return text;
}

// Rounded in integers, every size reads as the correctly rounded print of
// its quotient does: every size to 4 MiB, the sizes around each rounding
// step and each unit's change, and a spread up to the largest.
TEST(SizeText, TheReadableSizeIsTheCorrectlyRoundedQuotient) {
  std::vector<std::int64_t> sizes;
  for (std::int64_t bytes = 1024; bytes <= (4 << 20); ++bytes) sizes.push_back(bytes);
  // Each unit from KB to TB, up to 1024 of it.
  for (int shift = 10; shift <= 40; shift += 10) {
    const std::int64_t unit = std::int64_t{1} << shift;
    for (std::int64_t tenth = 1; tenth <= 10240; ++tenth) {
      const std::int64_t tie = tenth * unit / 10 + unit / 20;  // halfway between two tenths
      for (std::int64_t near = tie - 2; near <= tie + 2; ++near) sizes.push_back(near);
    }
  }
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (int n = 0; n < 100000; ++n) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    sizes.push_back(static_cast<std::int64_t>(state >> (1 + n % 40)));
  }
  sizes.push_back(std::numeric_limits<std::int64_t>::max());
  for (std::int64_t bytes : sizes) {
    if (bytes < 1024) continue;
    ASSERT_EQ(readableSizeText(bytes).text(), readableByPrintingTheDouble(bytes)) << bytes;
  }
}

}  // namespace
}  // namespace dirlume
