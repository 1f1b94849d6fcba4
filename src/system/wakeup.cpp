#include "system/wakeup.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "errors/run_error.h"
#include "errors/file_errors.h"

namespace dirlume {

Wakeup::Wakeup() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) raiseFileError(FileOperation::openListing, errno);
}

Wakeup::~Wakeup() { ::close(fd_); }

void Wakeup::raise() noexcept {
  const std::uint64_t one = 1;
  // Only a counter at its very top refuses: it is raised already.
  [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

}  // namespace dirlume
