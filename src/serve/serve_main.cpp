// The helper program of `dirlume serve`, which `dirlume` runs in its own
// place with the same arguments (app/serve_launch.h): the board built,
// served, and built again on change. It alone loads the HTTP library.
#include <iostream>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "serve/serve_command.h"
#include "system/exit_actions.h"
#include "system/posix_io.h"

int main(int argc, char** argv) {
  using namespace dirlume;
  holdClosedStandardDescriptors();
  const CommandChoice choice = parseCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
  if (choice.action != CommandAction::serve) {
    std::cerr << "dirlume-serve: this program runs `dirlume serve` for dirlume; run that instead\n";
    return usageExitStatus;
  }
  exitActions::installSignalHandlers();
  return runServe(choice.serve, std::cout, std::cerr);
}
