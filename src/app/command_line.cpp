#include "app/command_line.h"

#include "build_settings.h"

namespace dirlume {
namespace {

constexpr std::string_view helpText =
    "Usage: dirlume [--help | --version]\n"
    "\n"
    "Turns a file listing in the PCBoard directory layout into one HTML page.\n"
    "Run it without arguments and answer the nine questions of its form.\n"
    "\n"
    "When standard input is not a terminal, each answer is read as one line of\n"
    "standard input; when standard output is not a terminal, the final screen\n"
    "is written to it as plain text. Exit status: 0 when the page was written,\n"
    "the error number after an error, 130 when the run was broken off, 2 for a\n"
    "bad command line.\n";

}  // namespace

CommandChoice parseCommandLine(const std::vector<std::string_view>& arguments) {
  if (arguments.empty()) return {};
  if (arguments.size() == 1 && arguments[0] == "--help") {
    return {CommandAction::showHelp, std::string(helpText)};
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    return {CommandAction::showVersion, "dirlume " + std::string(settings::versionText) + "\n"};
  }
  std::string first(arguments[0]);
  return {CommandAction::usageError,
          "dirlume: unexpected argument '" + first + "'; run without arguments, or try 'dirlume --help'\n"};
}

}  // namespace dirlume
