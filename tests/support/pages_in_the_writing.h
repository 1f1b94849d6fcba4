// The page files a running program is writing in a directory, seen from
// outside it: hidden files beside the pages, or unnamed files that it holds
// open, which /proc shows as the directory's "#inode (deleted)".
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dirlume {

struct PageInTheWriting {
  // A path to read the file through: the hidden file itself, or the
  // descriptor in /proc/PID/fd for an unnamed file.
  std::filesystem::path path;
  bool named = false;
  std::uintmax_t size = 0;
};

// Those of process `pid` in `directory`; the hidden ones are those whose
// names begin with `hiddenPrefix` (such as ".index.htm.").
std::vector<PageInTheWriting> pagesInTheWriting(pid_t pid, const std::filesystem::path& directory,
                                                const std::string& hiddenPrefix);

}  // namespace dirlume
