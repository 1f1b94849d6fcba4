// The two loops every descriptor needs: writing everything, and reading
// with interrupted calls retried. Both give the errno of a failure, never
// raise, and are async-signal-safe; each caller maps the errno onto its
// error number through the one table (errors/file_errors.h).
#pragma once

#include <cstddef>
#include <string_view>

namespace dirlume {

// Writes every byte of `bytes` to `fd`, retrying after EINTR and waiting
// while a non-blocking descriptor is full. Gives 0, or the errno of the
// failure; a descriptor that takes no byte at all gives ENOSPC.
int writeAll(int fd, std::string_view bytes) noexcept;

struct ReadResult {
  std::size_t count = 0;  // 0 at the end of the data
  int error = 0;          // the errno of a failure, 0 after a read
};

// One read of up to `size` bytes, retried while it is interrupted.
ReadResult readSome(int fd, char* buffer, std::size_t size) noexcept;

// Puts /dev/null, open for reading only, on each of standard input, output
// and error that the process was started without, so that no file the run
// opens takes its number: the screen written to a closed standard output
// then fails (EBADF) instead of landing in a page or a listing.
void holdClosedStandardDescriptors() noexcept;

}  // namespace dirlume
