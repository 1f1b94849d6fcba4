// `dirlume serve`: the board built as `dirlume build` builds it, then its
// output folder served over HTTP for a browser on this machine, built again
// when the site file or a listing changes, until Ctrl-C or SIGTERM.
#pragma once

#include <ostream>
#include <string_view>

#include "app/command_line.h"

namespace dirlume {

// The exit status when the address and port cannot be listened on.
inline constexpr int cannotListenExitStatus = 70;

// Gives 0 when stopped by a signal (128 + the signal only while it waits
// at the start for another build's lock), 2 for a mistake in the site file at the
// start, cannotListenExitStatus, or the error number when the output folder
// cannot be made or locked at the start. Later mistakes and failures are
// told on `errors` and the last good build stays served.
int runServe(const ServeOptions& options, std::ostream& output, std::ostream& errors);

// Whether `address` keeps the server to this machine: a numeric IPv4
// address 127.x.y.z, ::1 (or ::ffff:127.x.y.z), or the name localhost; any
// other host name may lead anywhere.
bool isLoopbackAddress(std::string_view address);

}  // namespace dirlume
