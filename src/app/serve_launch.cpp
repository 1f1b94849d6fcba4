/*
 * Finds the program's own file, derives from it the places where the helper may lie, and tries to
 * execute each in turn. A successful execv does not return, so all the code after it deals with
 * failure: an absent file leads on to the next place, while another error is told at once and ends
 * the search.
 */
#include "app/serve_launch.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "build_settings.h"
#include "errors/failure_line.h"
#include "errors/file_errors.h"

namespace dirlume {
namespace {

constexpr std::string_view missingHelperHint = "it is installed with the program, and `dirlume serve` needs it";

constexpr const char* ownFileLink = "/proc/self/exe";

// The program's own file, every link resolved; empty, with `failed` set,
// when it cannot be read.
std::filesystem::path ownFile(std::error_code& failed) {
  std::filesystem::path file = std::filesystem::read_symlink(ownFileLink, failed);
  return failed ? std::filesystem::path() : file;
}

}  // namespace

std::vector<std::filesystem::path> serveHelperPlaces(const std::filesystem::path& program) {
  const std::filesystem::path folder = program.parent_path();
  // The dots in the joined path are folded by text alone, without following links on the disk.
  return {(folder / settings::helperFolderFromProgram / serveHelperName).lexically_normal(),
          folder / serveHelperName};
}

int runServeHelper(char* const* argv, std::ostream& errors) {
  std::error_code failed;
  const std::filesystem::path program = ownFile(failed);
  if (program.empty()) {
    const int number = fileErrorNumber(FileOperation::startProgram, failed.value());
    errors << failureLine({number, ownFileLink, {}}) << '\n';
    return number;
  }
  const std::vector<std::filesystem::path> places = serveHelperPlaces(program);
  for (const std::filesystem::path& place : places) {
    std::vector<char*> arguments;
    // Argument zero points into this string, so it must stay alive and unchanged until execv. The
    // list ends with the null pointer execv requires.
    std::string path = place.string();
    arguments.push_back(path.data());
    for (char* const* argument = argv + 1; *argument != nullptr; ++argument) arguments.push_back(*argument);
    arguments.push_back(nullptr);
    ::execv(path.c_str(), arguments.data());
    // Not there: the next place. Any other failure is the one told.
    if (errno != ENOENT && errno != ENOTDIR) {
      const int number = fileErrorNumber(FileOperation::startProgram, errno);
      errors << failureLine({number, path, {}}) << '\n';
      return number;
    }
  }
  // Reached when each place gave ENOENT or ENOTDIR; both are told as ENOENT, under the first
  // place.
  const int number = fileErrorNumber(FileOperation::startProgram, ENOENT);
  errors << failureLine({number, places.front().string(), {}}, {}, missingHelperHint) << '\n';
  return number;
}

}  // namespace dirlume
