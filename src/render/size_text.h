// Sizes as the pages show them: "47 KB" for people, "48,128 bytes" exactly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dirlume {

// A size for people: "812 bytes", "47 KB", "1.2 MB", "3.4 GB" (powers of 1024).
std::string readableSize(std::int64_t bytes);

// The same text without a string, for a page that writes one per file.
struct SizeText {
  std::array<char, 32> chars{};
  std::size_t size = 0;
  std::string_view text() const { return {chars.data(), size}; }
};
SizeText readableSizeText(std::int64_t bytes);
// The exact size with a comma between groups of three digits: "48,128 bytes", "1 byte".
SizeText exactSizeText(std::int64_t bytes);

// The same two texts put at `out`, which has room for a SizeText's chars;
// each gives the end of what it put.
char* putReadableSize(char* out, std::int64_t bytes);
char* putExactSize(char* out, std::int64_t bytes);
// The exact size from its decimal digits as already written (a "-" first
// for a negative one), which `out` does not overlap.
char* putExactSize(char* out, std::string_view decimal, std::int64_t bytes);

}  // namespace dirlume
