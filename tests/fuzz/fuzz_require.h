// The fuzz targets' own checks: a broken property is reported on standard
// error and ends the run with abort(), which libFuzzer takes as a crash and
// keeps the input for.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace dirlume::fuzz {

// With the values that were expected and seen.
inline void require(bool condition, const char* what, long long expected = 0, long long actual = 0) {
  if (condition) return;
  std::fprintf(stderr, "violated: %s (expected %lld, got %lld)\n", what, expected, actual);
  std::abort();
}

// With the text the property was checked on.
inline void require(bool condition, const char* what, std::string_view detail) {
  if (condition) return;
  std::fprintf(stderr, "violated: %s [%.*s]\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

}  // namespace dirlume::fuzz
