// Whether a path may be written through by the running user: every symbolic
// link met on the way to it, from the root down, and the folder a build
// writes into belong to that user or to root. Another user's link could send
// the write to a file of that user's choosing, and another user's folder can
// be given such links at any moment; the kernel's fs.protected_symlinks stops
// only some of them, and only when it is switched on.
#pragma once

#include <string>

namespace dirlume {

enum class PathEnd {
  file,    // the path names a file, which may be a link itself
  folder,  // the path names a folder, which must belong to the user or root as well
};

// Raises 75 (Refusal::foreignLink or Refusal::foreignFolder) when a link on
// the way to `path`, or the folder it is, belongs to another user than the
// running one and root. What does not exist yet is not looked at: the
// program creates it.
void requireOwnedPath(const std::string& path, PathEnd end);

}  // namespace dirlume
