#include "console/descriptor_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "errors/run_error.h"

namespace dirlume {

void writeToDescriptor(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd writable{fd, POLLOUT, 0};
      ::poll(&writable, 1, -1);
    } else if (!(written < 0 && errno == EINTR)) {
      raiseError(deviceIoError);
    }
  }
}

}  // namespace dirlume
