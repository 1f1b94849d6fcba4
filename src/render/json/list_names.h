// The names of a board's JSON lists in the output folder: NAME.json of each
// area and site.json of the whole board. The site file keeps every other
// file of the board off them.
#pragma once

#include <string>
#include <string_view>

namespace dirlume {

// How the name of every list ends.
inline constexpr std::string_view listEnding = ".json";

inline constexpr std::string_view siteListName = "site.json";

// NAME.json, the list of the area called `areaName`.
inline std::string areaListName(std::string_view areaName) {
  return std::string(areaName).append(listEnding);
}

}  // namespace dirlume
