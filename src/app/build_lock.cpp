/*
 * Holds an exclusive flock on a file in the output folder from construction to destruction, so
 * that a second build waits for the first.
 */
#include "app/build_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "errors/file_errors.h"
#include "errors/run_error.h"

namespace dirlume {

BuildLock::BuildLock(const std::string& folder, const std::function<void()>& waiting) {
  const std::string path = folder + "/" + buildLockName;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0) throw RunError(fileErrorNumber(FileOperation::createOutput, errno), path);
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
  if (errno == EWOULDBLOCK) {
    waiting();
    // A signal can end the blocking call with EINTR; the wait then resumes without telling the
    // caller again.
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) break;
    }
  }
  // A file system without locks builds without one.
}

BuildLock::~BuildLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace dirlume
