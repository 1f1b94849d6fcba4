// `dirlume serve` runs as a program of its own, dirlume-serve, so that only
// it loads the HTTP library (and the TLS and compression libraries that
// library loads and sets up at its start): every other command starts
// without them. The helper is found from where this program's own file
// is (/proc/self/exe, so that a link to the program finds it too), never
// through PATH or any other outside input.
#pragma once

#include <filesystem>
#include <ostream>
#include <vector>

namespace dirlume {

// The name of the helper program.
inline constexpr const char* serveHelperName = "dirlume-serve";

// Where the helper of the program file `program` may be, in the order
// looked in: where it is installed (libexec/dirlume/ under the program's
// prefix), then beside the program (as in a build folder).
std::vector<std::filesystem::path> serveHelperPlaces(const std::filesystem::path& program);

// Replaces this process with the helper, its arguments those of `argv`
// after the first, unchanged, so that the signals and the exit status are
// the helper's own. Comes back only when it cannot: the failure told on
// `errors`, and its error number given.
int runServeHelper(char* const* argv, std::ostream& errors);

}  // namespace dirlume
