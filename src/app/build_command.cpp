#include "app/build_command.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app/board_build.h"
#include "app/command_line.h"
#include "console/posix_terminal.h"
#include "errors/failure_line.h"
#include "errors/run_error.h"
#include "files/posix_area_folder.h"
#include "files/posix_board_files.h"
#include "site/site_file.h"
#include "site/site_keys.h"
#include "system/clock.h"
#include "system/exit_actions.h"
#include "system/wakeup.h"

namespace dirlume {
namespace {

// How often the progress line is drawn again on a terminal. The end of the
// build wakes the wait at once, and so does a signal.
constexpr std::chrono::milliseconds progressInterval{100};

// The progress line is written over itself: a carriage return goes back to
// its start, and ESC [ K (erase in line, every ANSI terminal) clears what a
// longer line before left.
constexpr std::string_view lineStart = "\r";
constexpr std::string_view eraseToLineEnd = "\x1b[K";
// Kept shorter than the narrowest terminal, so that it never wraps.
constexpr std::size_t longestProgressLine = 79;

std::string progressLine(const Site& site, const BuildProgress& progress) {
  const int area = progress.convertingArea.load();
  char megabytes[32];
  constexpr double bytesPerMegabyte = 1e6;
  std::snprintf(megabytes, sizeof megabytes, "%.1f MB read",
                static_cast<double>(progress.bytesRead.load()) / bytesPerMegabyte);
  std::string line = "dirlume: " + std::to_string(progress.areasDone.load()) + "/" +
                     std::to_string(progress.areasToConvert.load()) + " areas";
  if (area >= 0) line += ", converting " + site.areas[static_cast<std::size_t>(area)].name;
  line += ", ";
  line += megabytes;
  if (line.size() > longestProgressLine) line.resize(longestProgressLine);
  return line;
}

// The --verbose line of an area's page.
std::string verboseLine(AreaOutcome outcome, const std::string& page) {
  return outcome == AreaOutcome::skipped ? "skipped " + page + " (up to date)" : "wrote " + page;
}

std::string plural(std::int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// What the build found in an area's files folder: a warning for each entry
// passed over and one line for the sizes and dates that differ, and with
// --verbose the files the listing lacks and those it names that are not
// there. Gives how many files no listing names.
std::size_t tellFolder(const SiteArea& area, const AreaResult& result, bool verbose, std::ostream& output,
                       std::ostream& errors) {
  const std::string folder = area.files->string();
  for (const SkippedEntry& entry : result.skipped) {
    errors << "dirlume: area " << area.name << ": skipped " << (*area.files / entry.name).string() << ": "
           << skipText(entry.why) << '\n';
  }
  if (!result.reading) return 0;
  const ReadingReport& reading = *result.reading;
  if (reading.differing > 0) {
    errors << "dirlume: area " << area.name << ": "
           << plural(reading.differing, "file is", "files are") << " listed with another size or date than "
           << folder << " holds (kept as listed)\n";
  }
  if (verbose) {
    if (reading.unavailable > 0) {
      output << "area " << area.name << ": " << plural(reading.unavailable, "listed file is", "listed files are")
             << " not in " << folder << " (shown as not available)\n";
    }
    for (const std::string& name : reading.unlisted) {
      output << "area " << area.name << ": not listed: " << (*area.files / name).string() << '\n';
    }
  }
  return reading.unlisted.size();
}

// What to do about a failure that is told in words.
std::string hintFor(const FailureWords& words, const Site& site) {
  if (words.detail.empty()) return {};
  if (words.number == inputPastEnd) return "lower the area's " + std::string(siteKeyText(SiteKeyName::headerLines));
  if (words.detail == listingChangedText) return "build again once it is no longer being written";
  return "set " + std::string(siteKeyText(SiteKeyName::output)) + " in " + site.file.string() +
         " to a folder that may be written";
}

FailureWords wordsOf(const AreaResult& result) { return {result.errorNumber, result.subject, result.detail}; }

// The build of `site`, with its output folder's lock. Every failure with a
// number that stops the build comes out as a RunError.
int buildSite(const BuildOptions& options, const Site& site, std::ostream& output, std::ostream& errors) {
  PosixBoardFiles files;
  const auto lock = lockOutput(files, site, errors, options.waitSeconds);
  if (!lock) {
    errors << "dirlume: gave up waiting for the other build of " << site.output.string() << " after "
           << *options.waitSeconds << (*options.waitSeconds == 1 ? " second" : " seconds")
           << " (--wait); nothing was built\n";
    return lockWaitExitStatus;
  }
  // Held from here in this thread and every thread the build starts, so
  // that a signal stops the build in order instead of ending it.
  exitActions::SignalsWaited signals;
  const BuildOutcome outcome = buildOnce({site, options, nullptr}, files, signals, output, errors);
  if (outcome.signal) return 128 + *outcome.signal;
  return outcome.status;
}

// The --verbose line of a state file not used; nothing for one that was,
// or that is not there yet.
std::optional<std::string> stateProblemLine(StateProblem problem, const Site& site) {
  const std::string path = (site.output / buildStateName).string();
  switch (problem) {
    case StateProblem::otherVersion: return "state " + path + " is of another version: every area is converted";
    case StateProblem::damaged: return "state " + path + " is damaged: every area is converted";
    case StateProblem::none:
    case StateProblem::missing: break;
  }
  return std::nullopt;
}

// The build of the board that the site file describes. A mistake in the
// site file is told here; every other failure with a number comes out as a
// RunError.
int buildFromSiteFile(const BuildOptions& options, std::ostream& output, std::ostream& errors) {
  const std::optional<Site> site = readSiteTelling(options.siteFile, "build", errors);
  if (!site) return siteFileExitStatus;
  try {
    return runNumbered([&] { return buildSite(options, *site, output, errors); });
  } catch (const RunError& error) {
    errors << failureLine(wordsOf(error), {}, hintFor(wordsOf(error), *site)) << '\n';
    return error.number();
  }
}

}  // namespace

std::optional<Site> readSiteTelling(const std::string& file, std::string_view command, std::ostream& errors) {
  try {
    return readSiteFile(file);
  } catch (const SiteFileError& mistake) {
    if (mistake.readFailure == 0) {
      errors << "dirlume: " << mistake.what() << '\n';
    } else {
      std::error_code unknown;
      const std::filesystem::path whole = std::filesystem::absolute(mistake.file, unknown);
      errors << "dirlume: cannot read the site file " << (unknown ? mistake.file : whole.string()) << ": "
             << std::strerror(mistake.readFailure) << "; usage: " << usageOf(command) << '\n';
    }
    return std::nullopt;
  }
}

std::unique_ptr<BuildLock> lockOutput(BoardFiles& files, const Site& site, std::ostream& errors,
                                      std::optional<unsigned> waitSeconds) {
  LockWait wait{[&] {
                  // Said wherever standard error goes: a cron build held up
                  // by another says so in its mail.
                  errors << "dirlume: waiting for the other build of " << site.output.string() << '\n'
                         << std::flush;
                },
                std::nullopt};
  if (waitSeconds) wait.limit = std::chrono::seconds(*waitSeconds);
  return lockBoard(files, site, wait);
}

BuildOutcome buildOnce(const BuildRun& run, BoardFiles& files, exitActions::SignalsWaited& signals,
                       std::ostream& output, std::ostream& errors) {
  const Site& site = run.site;
  const BuildOptions& options = run.options;
  const bool onTerminal = isTerminal(STDERR_FILENO);

  BuildProgress progress;
  std::atomic<bool> stop{false};
  std::atomic<bool> finished{false};
  BuildOutcome outcome;
  BuildReport report;
  std::exception_ptr failure;
  const unsigned jobs = jobsToRun(options.jobs, std::thread::hardware_concurrency());
  PosixAreaFolders folders;
  {
    Wakeup ended;
    std::jthread builder([&] {
      try {
        BuildRequest request{site,  files,     localToday(),     jobs,    options.force,
                             &stop, &progress, run.forcedAreas, &folders};
        report = buildBoard(request);
      } catch (...) {
        failure = std::current_exception();
      }
      finished = true;
      ended.raise();
    });
    std::size_t shown = 0;
    const std::optional<std::chrono::milliseconds> look =
        onTerminal ? std::optional(progressInterval) : std::nullopt;
    while (!finished) {
      if (auto received = signals.wait(look, ended.descriptor()); received && !outcome.signal) {
        outcome.signal = received;
        stop = true;
      }
      if (onTerminal && !finished) {
        const std::string line = progressLine(site, progress);
        errors << lineStart << line << eraseToLineEnd << std::flush;
        shown = line.size();
      }
    }
    builder.join();
    if (onTerminal && shown > 0) errors << lineStart << eraseToLineEnd << std::flush;
  }
  if (failure) std::rethrow_exception(failure);

  if (options.verbose) {
    if (const std::optional<std::string> said = stateProblemLine(report.stateProblem, site)) output << *said << '\n';
  }
  std::size_t unlisted = 0;
  for (std::size_t at = 0; at < site.areas.size(); ++at) {
    const SiteArea& area = site.areas[at];
    const AreaResult& result = report.areas[at];
    if (result.outcome == AreaOutcome::failed) {
      errors << failureLine(wordsOf(result), "area " + area.name, hintFor(wordsOf(result), site)) << '\n';
    } else if (options.verbose && result.outcome != AreaOutcome::stopped) {
      output << verboseLine(result.outcome, (site.output / area.page).string());
      if (result.reading && result.reading->layoutFound) {
        output << " (" << area.listing.string() << " read as " << nameOf(result.reading->layout) << ')';
      }
      output << '\n';
    }
    if (result.reading) {
      if (const std::optional<std::string> problem = readingProblem(*result.reading)) {
        errors << "dirlume: area " << area.name << ": " << area.listing.string() << ": " << *problem
               << readingHint(result.reading->layout, "layout = ") << '\n';
      }
    }
    if (area.files) unlisted += tellFolder(area, result, options.verbose, output, errors);
  }
  for (const AreaResult& failed : report.boardFailures) {
    errors << failureLine(wordsOf(failed), {}, hintFor(wordsOf(failed), site)) << '\n';
  }
  if (options.verbose) {
    for (const std::string& written : report.written) output << "wrote " << written << '\n';
    if (report.feedWithoutAddress) {
      errors << "dirlume: no feed was written: the site file gives no " << siteKeyText(SiteKeyName::baseUrl) << '\n';
    }
  }
  if (unlisted > 0) {
    errors << "dirlume: " << unlisted << (unlisted == 1 ? " file" : " files")
           << " in the files folders that no listing names" << (options.verbose ? "" : " (--verbose names them)")
           << '\n';
  }
  output << std::flush;
  outcome.status = buildExitStatus(report);
  return outcome;
}

int runBuild(const BuildOptions& options, std::ostream& output, std::ostream& errors) {
  try {
    return runNumbered([&] { return buildFromSiteFile(options, output, errors); });
  } catch (const RunError& error) {
    errors << failureLine(wordsOf(error)) << '\n';
    return error.number();
  }
}

}  // namespace dirlume
