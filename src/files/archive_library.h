// libarchive, loaded when the first archive is read: its shared library
// opened by the name the program is built against (dlopen), so that a run
// that reads no archive (every run without a files folder) never maps it,
// nor what it loads at its start (ICU, libxml2, the compressors' libraries).
// Only archive_reading.cpp calls it.
#pragma once

#include <archive.h>
#include <archive_entry.h>

namespace dirlume {

// The functions of libarchive the files layer calls, each named as the
// library names it.
struct ArchiveLibrary {
#define DIRLUME_ARCHIVE_FUNCTION(name) decltype(&::name) name = nullptr;
#include "files/archive_functions.h"
#undef DIRLUME_ARCHIVE_FUNCTION
};

// The library, loaded by the first call and kept for the rest of the run;
// nullptr when it cannot be loaded or lacks one of the functions.
const ArchiveLibrary* archiveLibrary();

}  // namespace dirlume
