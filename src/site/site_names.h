// What the site file accepts as an area name and as a page file name, and
// how a value is quoted in a message about it.
#pragma once

#include <string>
#include <string_view>

namespace dirlume {

// The longest area name.
inline constexpr std::size_t maxAreaNameLength = 32;

// Whether the text holds a byte below 32 or the DEL byte.
bool hasControlByte(std::string_view text);

// 1 to maxAreaNameLength of A-Z, a-z, 0-9, "_" and "-".
bool isAreaName(std::string_view name);

// A name that stays inside its folder and is not hidden: not empty, no
// "/" or "\", not starting with "." (so neither "." nor ".."), and no
// control byte.
bool isPlainFileName(std::string_view name);

// The text in double quotes, with '"', '\' and control bytes escaped the
// way a TOML basic string writes them.
std::string quotedText(std::string_view text);

}  // namespace dirlume
