// Preloaded into the real program by the fault tests: writes a line for
// each sync_file_range call, "OFFSET LENGTH FLAGS", to the file named by
// DIRLUME_TEST_WRITE_BACK_LOG, and then makes the call.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" int sync_file_range(int fd, off64_t offset, off64_t length, unsigned int flags) {
  using Function = int (*)(int, off64_t, off64_t, unsigned int);
  static const auto real = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, "sync_file_range"));
  if (const char* log = std::getenv("DIRLUME_TEST_WRITE_BACK_LOG")) {
    char line[96];
    int length_ = std::snprintf(line, sizeof line, "%lld %lld %u\n", static_cast<long long>(offset),
                                static_cast<long long>(length), flags);
    int out = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out >= 0) {
      (void)!::write(out, line, static_cast<std::size_t>(length_));
      ::close(out);
    }
  }
  return real(fd, offset, length, flags);
}
