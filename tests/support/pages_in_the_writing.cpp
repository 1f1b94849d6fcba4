/*
 * Finds page files a process has not yet finished, first by listing hidden names in the directory,
 * then by matching the targets of the process's open descriptors in /proc.
 */
#include "support/pages_in_the_writing.h"

#include "support/scratch_files.h"

namespace dirlume {

namespace fs = std::filesystem;

std::vector<PageInTheWriting> pagesInTheWriting(pid_t pid, const fs::path& directory,
                                                const std::string& hiddenPrefix) {
  std::vector<PageInTheWriting> pages;
  std::error_code ignored;
  for (const std::string& name : hiddenNamesIn(directory)) {
    if (!name.starts_with(hiddenPrefix)) continue;
    // A file may be renamed or removed after the listing; it is then reported with size 0.
    std::uintmax_t size = fs::file_size(directory / name, ignored);
    pages.push_back({directory / name, true, ignored ? 0 : size});
  }
  // The kernel shows resolved paths, so a directory reached through a symlink must be resolved
  // before the prefixes can match.
  const std::string unnamedPrefix = fs::weakly_canonical(directory).string() + "/#";
  const fs::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : fs::directory_iterator(descriptors, ignored)) {
    const std::string target = fs::read_symlink(entry.path(), ignored).string();
    if (ignored || !target.starts_with(unnamedPrefix) || !target.ends_with(" (deleted)")) continue;
    // Sizing through the descriptor's link reaches the open file, though its target text names no
    // existing path.
    std::uintmax_t size = fs::file_size(entry.path(), ignored);
    pages.push_back({entry.path(), false, ignored ? 0 : size});
  }
  return pages;
}

}  // namespace dirlume
