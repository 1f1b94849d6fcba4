// The hidden names under which an output's temporary file lies beside it:
// a dot, the output's name (cut to fit one directory entry), a dot and six
// letters or digits drawn at random. One rule for the writer, which makes
// them, and for the build, which removes those a killed run left.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dirlume {

// How many characters are drawn at random at the end of a hidden name.
inline constexpr std::size_t hiddenNameDrawn = 6;

// What every hidden name of the output `fileName` (a name without a
// folder) begins with: ".NAME.".
std::string hiddenNamePrefix(std::string_view fileName);

// Whether `entry` (a name in the output's folder) is such a hidden name.
bool isHiddenNameOf(std::string_view entry, std::string_view fileName);

// The output a hidden name `entry` is of, where it is one and its output's
// name was not cut: "utils-2.html" of ".utils-2.html.Ab3dE9".
std::optional<std::string_view> outputOfHiddenName(std::string_view entry);

}  // namespace dirlume
