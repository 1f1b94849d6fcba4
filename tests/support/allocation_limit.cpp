// Preloaded into the real program by the fault tests: an allocation of more
// than DIRLUME_TEST_LARGEST_ALLOCATION bytes fails with std::bad_alloc, as it
// does when memory runs out; every other one is made by the operator new it
// would have gone to.
#include <dlfcn.h>

#include <cstdlib>
#include <new>

void* operator new(std::size_t size) {
  using Function = void* (*)(std::size_t);
  static const auto real = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, "_Znwm"));
  static const char* const largest = std::getenv("DIRLUME_TEST_LARGEST_ALLOCATION");
  if (largest != nullptr && size > std::strtoull(largest, nullptr, 10)) throw std::bad_alloc();
  return real(size);
}
