// The fixed columns of a PCBoard file line, counted from 1: the name in
// 1-12, the size right-aligned in 14-21, the date in 24-31 and the
// description from 33 on. The PCBoard reader and the classic page both cut
// lines by them.
#pragma once

#include <cstddef>
#include <string_view>

namespace dirlume {

struct PcboardColumns {
  std::size_t first;  // counted from 1
  std::size_t width;
};

inline constexpr PcboardColumns pcboardNameColumns{1, 12};
inline constexpr PcboardColumns pcboardSizeColumns{14, 8};
inline constexpr PcboardColumns pcboardDateColumns{24, 8};
inline constexpr PcboardColumns pcboardDescriptionColumns{33, std::string_view::npos};

// The bytes of the line in those columns; fewer where the line ends first,
// none when it ends before them.
constexpr std::string_view columnsOf(std::string_view line, PcboardColumns range) {
  if (line.size() < range.first) return {};
  return line.substr(range.first - 1, range.width);
}

}  // namespace dirlume
