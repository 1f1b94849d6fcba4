// `dirlume init`: the first site file of a board, drafted from the listings
// in a folder, so that `dirlume build` can build the board from it at once.
#pragma once

#include <ostream>

#include "app/command_line.h"

namespace dirlume {

// The exit status when the folder has a site file already, which is left
// as it is.
inline constexpr int siteFileExistsExitStatus = 3;

// Writes FOLDER/dirlume.toml, only ever as a new file, and says so on
// `output` with one line per area. Gives the exit status: 0, 3 when the
// site file is there already, or the error number of the failure (one
// line on `errors`).
int runInit(const InitOptions& options, std::ostream& output, std::ostream& errors);

}  // namespace dirlume
