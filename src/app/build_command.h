// `dirlume build`: the whole board of a site file, with the lock on its
// output folder, the progress line on a terminal, and an orderly end on
// SIGINT, SIGTERM, SIGHUP and SIGQUIT.
#pragma once

#include <ostream>

#include "app/command_line.h"

namespace dirlume {

// Gives the exit status: 0, the error number of the first failing area (one
// line on `errors` for each), 2 for a mistake in the site file, 4 when the
// wait for another build ran out, 128 + the signal that stopped the build.
int runBuild(const BuildOptions& options, std::ostream& output, std::ostream& errors);

}  // namespace dirlume
