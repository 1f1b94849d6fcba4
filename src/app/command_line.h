// The command line: the program asks its questions on the form, so the only
// arguments it takes are --help and --version.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dirlume {

enum class CommandAction { run, showHelp, showVersion, usageError };

struct CommandChoice {
  CommandAction action = CommandAction::run;
  std::string message;  // what to print for help, version or a usage error
};

// Exit status of a command line the program does not understand.
inline constexpr int usageExitStatus = 2;

CommandChoice parseCommandLine(const std::vector<std::string_view>& arguments);

}  // namespace dirlume
