// The command line: no arguments for the entry form, `convert` for one page
// without the form, `build` for a whole board from a site file, `serve` to
// look at the board in a browser while it is rebuilt on change, `init` for
// the first site file of a folder of listings, and --help and --version.
// Read with CLI11.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/continuation_rule.h"
#include "render/page_defaults.h"

namespace dirlume {

enum class CommandAction { run, convert, build, init, serve, showHelp, showVersion, usageError };

// `dirlume convert`: the nine answers of the form as options. An option left
// out is the empty answer; the numbers are texts as given, read later by
// the same number reader as the form's.
struct ConvertOptions {
  std::string listing;
  std::string output;
  std::string title;
  std::string linkPrefix;
  std::string backText;
  std::string backLink;
  std::string headerLines;
  std::string border;
  std::string background;
  std::string format{nameOf(defaultPageFormat)};
  std::string language{defaultLanguage};          // the modern page's lang
  std::string linkCase{nameOf(defaultLinkCase)};  // of the names in the modern page's links
  std::string layout = {};  // empty: pcboard for the classic page, found from the listing for the others
  std::string dateOrder{"mdy"};
  std::string continuation{nameOf(ContinuationMark::any)};  // of a FILES.BBS
  std::size_t continuationColumn = 0;                        // 0: any column
  std::size_t pageFiles = 0;  // the most files on one modern page; 0: one page
  std::string charset{nameOf(defaultCharset)};    // what the listing's bytes are read as
};

// The site file `dirlume build` reads when none is named.
inline constexpr std::string_view defaultSiteFile = "dirlume.toml";

// The most areas `dirlume build --jobs` converts at once: each job holds
// its listing and two output files open, and this many stay well inside
// the usual limit of 1024 open descriptors.
inline constexpr unsigned maxJobs = 256;
// The most a build converts at once unless told otherwise, however many
// processors the machine has: beyond this the disk is the bound.
inline constexpr unsigned defaultJobsLimit = 16;

// `dirlume build`.
struct BuildOptions {
  std::string siteFile{defaultSiteFile};
  unsigned jobs = 0;  // 0: as many as the machine has processors, at most defaultJobsLimit
  bool force = false;
  bool verbose = false;
  // How long to wait for another build of the same output folder; none:
  // as long as it takes.
  std::optional<unsigned> waitSeconds = {};
};

// The areas a build converts at once: `asked`, or for 0 the number of
// processors from 1 to defaultJobsLimit.
unsigned jobsToRun(unsigned asked, unsigned processors);

// `dirlume serve`: the build, then its output folder over HTTP, built again
// when the site file or a listing changes.
inline constexpr std::string_view defaultServeAddress = "127.0.0.1";
inline constexpr int defaultServePort = 8080;
inline constexpr int highestPort = 65535;
struct ServeOptions {
  std::string siteFile{defaultSiteFile};
  std::string address{defaultServeAddress};
  int port = defaultServePort;  // 0: any free port
  unsigned jobs = 0;            // as for build
  bool verbose = false;
};

// `dirlume init`.
struct InitOptions {
  std::string folder;  // empty: the current folder
};

struct CommandChoice {
  CommandAction action = CommandAction::run;
  std::string message;  // what to print for help, version or a usage error
  ConvertOptions convert;
  BuildOptions build;
  ServeOptions serve;
  InitOptions init;
};

// Exit status of a command line the program does not understand.
inline constexpr int usageExitStatus = 2;
// Exit status of a build that gave up waiting for another build of the
// same output folder (--wait): no error number, and nothing written.
inline constexpr int lockWaitExitStatus = 4;

CommandChoice parseCommandLine(const std::vector<std::string_view>& arguments);

// "dirlume build [OPTIONS] [SITE]": the usage line of a subcommand's help,
// without its "Usage: ".
std::string usageOf(std::string_view subcommand);

}  // namespace dirlume
