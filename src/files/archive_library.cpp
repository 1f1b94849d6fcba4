#include "files/archive_library.h"

#include <dlfcn.h>

#include <optional>

namespace dirlume {
namespace {

// The library's name as the program was built against it (its SONAME).
constexpr const char* archiveLibraryName = DIRLUME_LIBARCHIVE_SONAME;

template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

std::optional<ArchiveLibrary> load() {
  // Kept open for the rest of the run: the functions are called from any
  // thread that reads an archive.
  void* library = ::dlopen(archiveLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  ArchiveLibrary functions;
  bool found = true;
#define DIRLUME_ARCHIVE_FUNCTION(name) found = found && resolve(library, #name, functions.name);
#include "files/archive_functions.h"
#undef DIRLUME_ARCHIVE_FUNCTION
  if (!found) {
    ::dlclose(library);
    return std::nullopt;
  }
  return functions;
}

}  // namespace

const ArchiveLibrary* archiveLibrary() {
  static const std::optional<ArchiveLibrary> loaded = load();
  return loaded ? &*loaded : nullptr;
}

}  // namespace dirlume
