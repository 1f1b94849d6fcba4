// Where a key or value of the site file stands, and the error raised there.
#pragma once

#include <filesystem>
#include <string>
#include <toml++/toml.h>

#include "site/site_file.h"

namespace dirlume {

// The start of `region`. Values the parser made up itself, such as the table
// that `[a.b]` implies, may carry no position; they are put at 1:1.
SourcePlace placeOf(const toml::source_region& region);

[[noreturn]] void raiseSiteError(const std::filesystem::path& file, SourcePlace place, std::string message);

}  // namespace dirlume
