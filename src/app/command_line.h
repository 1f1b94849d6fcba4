// The command line: no arguments for the entry form, `convert` for one page
// without the form, `build` for a whole board from a site file, `init` for
// the first site file of a folder of listings, and --help and --version.
// Read with CLI11.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "render/page_defaults.h"

namespace dirlume {

enum class CommandAction { run, convert, build, init, showHelp, showVersion, usageError };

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
  std::string charset{nameOf(defaultCharset)};    // what the listing's bytes are read as
};

// The site file `dirlume build` reads when none is named.
inline constexpr std::string_view defaultSiteFile = "dirlume.toml";

// `dirlume build`.
struct BuildOptions {
  std::string siteFile{defaultSiteFile};
  unsigned jobs = 0;  // 0: as many as the machine has processors
  bool force = false;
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
  InitOptions init;
};

// Exit status of a command line the program does not understand.
inline constexpr int usageExitStatus = 2;

CommandChoice parseCommandLine(const std::vector<std::string_view>& arguments);

// "dirlume build [OPTIONS] [SITE]": the usage line of a subcommand's help,
// without its "Usage: ".
std::string usageOf(std::string_view subcommand);

}  // namespace dirlume
