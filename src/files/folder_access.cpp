/*
 * Turns an errno value into an error that blames the folder when the cause is access rights or a
 * read-only mount, and into the plain numbered error otherwise.
 */
#include "files/folder_access.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "errors/run_error.h"

namespace dirlume {
namespace {

// The running user's login name, or "uid N" for a user without one.
std::string userName() {
  const uid_t user = ::geteuid();
  // sysconf gives -1 when there is no fixed limit, hence the fallback.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  constexpr long fallbackSize = 16384;
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : fallbackSize));
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr) {
    // The name points into `buffer`, so it is copied into the returned string before that goes.
    return found->pw_name;
  }
  return "uid " + std::to_string(user);
}

}  // namespace

bool refusesTheFolder(int failure) { return failure == EACCES || failure == EPERM || failure == EROFS; }

std::string folderRefusal(int failure, const std::string& folder) {
  if (failure == EROFS) return folder + " is on a read-only file system";
  return "user " + userName() + " may not write in " + folder;
}

void raiseFolderError(FileOperation operation, int failure, const std::string& folder) {
  const int number = fileErrorNumber(operation, failure);
  // ENOSPC, for one, is no refusal and raises the number alone.
  if (!refusesTheFolder(failure)) raiseError(number);
  throw RunError(number, {}, folderRefusal(failure, folder));
}

}  // namespace dirlume
