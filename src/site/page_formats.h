// The names a site file gives its page formats.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "site/site_file.h"

namespace dirlume {

// The format called `name`, if there is one.
std::optional<PageFormat> pageFormatNamed(std::string_view name);

// Every format name, quoted and in table order: "\"classic\"".
std::string knownPageFormats();

}  // namespace dirlume
