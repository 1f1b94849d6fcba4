// `dirlume build`: the whole board of a site file, with the lock on its
// output folder, the progress line on a terminal, and an orderly end on
// SIGINT, SIGTERM, SIGHUP and SIGQUIT.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "app/command_line.h"
#include "files/board_files.h"
#include "site/site_file.h"
#include "system/exit_actions.h"

namespace dirlume {

// Gives the exit status: 0, the error number of the first failing area (one
// line on `errors` for each), 2 for a mistake in the site file, 4 when the
// wait for another build ran out, 128 + the signal that stopped the build.
int runBuild(const BuildOptions& options, std::ostream& output, std::ostream& errors);

// The exit status of a mistake in the site file.
inline constexpr int siteFileExitStatus = 2;

// The site file `file`; nothing when it has a mistake, which is told on
// `errors` in one line. A site file that cannot be read at all is named in
// full, with the usage line of `command`, as the likeliest cause is a run
// in another folder than the board's.
std::optional<Site> readSiteTelling(const std::string& file, std::string_view command, std::ostream& errors);

// One build of a site read already, as `dirlume build` makes it.
struct BuildRun {
  const Site& site;
  const BuildOptions& options;  // all but the site file's name
  const std::set<std::string>* forcedAreas = nullptr;  // converted even when up to date
};

struct BuildOutcome {
  int status = 0;             // as buildExitStatus() gives it
  std::optional<int> signal;  // the signal that stopped the build
};

// Makes the output folder and takes its lock, telling on standard error of
// a wait for another build; nullptr when `waitSeconds` passed first. Raises
// the numbered error about the folder or the lock file.
std::unique_ptr<BuildLock> lockOutput(BoardFiles& files, const Site& site, std::ostream& errors,
                                      std::optional<unsigned> waitSeconds = std::nullopt);

// Builds, with the output folder's lock held (the progress line on
// standard error when it is a terminal), and tells of each failure on
// `errors` and, with --verbose, each file on `output`. A signal taken from
// `signals` meanwhile stops the build.
BuildOutcome buildOnce(const BuildRun& run, BoardFiles& files, exitActions::SignalsWaited& signals,
                       std::ostream& output, std::ostream& errors);

}  // namespace dirlume
