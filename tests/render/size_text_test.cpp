#include "render/size_text.h"

#include <gtest/gtest.h>

#include <cstdint>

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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readableSize(c.bytes), c.readable) << c.bytes;
    EXPECT_EQ(readableSizeText(c.bytes).text(), c.readable) << c.bytes;
    EXPECT_EQ(exactSizeText(c.bytes).text(), c.exact) << c.bytes;
  }
}

}  // namespace
}  // namespace dirlume
