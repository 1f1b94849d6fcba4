// The program's entry point: the command line, the signal handlers, one run
// of the form, one page, one whole board, or the site file of one; the
// board served while it is rebuilt is the helper's (app/serve_launch.h).
#include <iostream>
#include <string_view>
#include <vector>

#include "app/build_command.h"
#include "app/command_line.h"
#include "app/convert_command.h"
#include "app/init_command.h"
#include "app/program.h"
#include "app/serve_launch.h"
#include "files/posix_file_system.h"
#include "errors/failure_line.h"
#include "errors/run_error.h"
#include "system/clock.h"
#include "system/exit_actions.h"
#include "system/posix_io.h"

int main(int argc, char** argv) {
  using namespace dirlume;
  holdClosedStandardDescriptors();
  const CommandChoice choice = parseCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
  switch (choice.action) {
    case CommandAction::showHelp:
    case CommandAction::showVersion:
      std::cout << choice.message;
      return 0;
    case CommandAction::usageError:
      std::cerr << choice.message;
      return usageExitStatus;
    case CommandAction::convert: {
      exitActions::installSignalHandlers();
      PosixFileSystem files;
      return runConvert(choice.convert, files, localToday, std::cerr);
    }
    case CommandAction::build:
      exitActions::installSignalHandlers();
      return runBuild(choice.build, std::cout, std::cerr);
    case CommandAction::serve:
      // The command line is checked (and --help answered) here, the same
      // words then read again by the helper.
      return runServeHelper(argv, std::cerr);
    case CommandAction::init:
      exitActions::installSignalHandlers();
      return runInit(choice.init, std::cout, std::cerr);
    case CommandAction::run:
      break;
  }
  exitActions::installSignalHandlers();
  try {
    return runProgram();
  } catch (const RunError& error) {
    // Setting up the terminal fails before the error trap is armed, and a
    // screen that cannot be written at all fails the trap itself.
    std::cerr << failureLine(error.number()) << '\n';
    return error.number();
  }
}
