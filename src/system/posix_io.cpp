/*
 * Retry loops around the raw descriptor calls, which hand failures back as errno values, and a
 * guard that fills closed descriptors 0 to 2.
 */
#include "system/posix_io.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace dirlume {

int writeAll(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written == 0) {
      return ENOSPC;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // The wait has no time limit; without it the loop would spin while the descriptor is full.
      // poll's result goes unread, since the next write meets any error itself.
      pollfd writable{fd, POLLOUT, 0};
      ::poll(&writable, 1, -1);
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

ReadResult readSome(int fd, char* buffer, std::size_t size) noexcept {
  for (;;) {
    ssize_t count = ::read(fd, buffer, size);
    if (count >= 0) return {static_cast<std::size_t>(count), 0};
    if (errno != EINTR) return {0, errno};
  }
}

void holdClosedStandardDescriptors() noexcept {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one, the ones below being open.
    int held = ::open("/dev/null", O_RDONLY);
    // A failed open is passed over, leaving that number free.
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

}  // namespace dirlume
