// What makes an open page of the preview reload itself after a rebuild: a
// small script added to each HTML page as it is sent (never to the files
// the build writes) that asks the server for the build's version and
// reloads the page when it has changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dirlume {

// Where the server answers with the version of the build, as plain text.
inline constexpr std::string_view buildVersionPath = "/.dirlume/version";

// How often the script asks, in milliseconds.
inline constexpr int versionPollMilliseconds = 500;

// The script, knowing the version `version` of the page it is in.
std::string reloadScript(std::uint64_t version);

// `page` with the script before its last "</body>" (in any case), or at its
// end when it has none.
std::string withReloadScript(std::string_view page, std::uint64_t version);

}  // namespace dirlume
