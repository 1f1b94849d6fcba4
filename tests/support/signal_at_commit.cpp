// Preloaded into the real program by the fault tests: sends the process the
// signal named by DIRLUME_TEST_SIGNAL at one exact moment of committing a
// page, which no outside timing can hit reliably. DIRLUME_TEST_SIGNAL_AT
// says when: "sync" just before the page's bytes are synced (the old page
// is still in place), "renamed" just after the page has been renamed over
// the old one.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

void signalIfAt(const char* moment) {
  const char* at = std::getenv("DIRLUME_TEST_SIGNAL_AT");
  const char* signalNumber = std::getenv("DIRLUME_TEST_SIGNAL");
  if (at == nullptr || signalNumber == nullptr || std::strcmp(at, moment) != 0) return;
  ::kill(::getpid(), std::atoi(signalNumber));
}

template <class Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto realFsync = next<int (*)(int)>("fsync");
  static bool first = true;
  if (first) {
    first = false;
    signalIfAt("sync");
  }
  return realFsync(fd);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto realRename = next<int (*)(const char*, const char*)>("rename");
  int result = realRename(from, to);
  if (result == 0) signalIfAt("renamed");
  return result;
}
