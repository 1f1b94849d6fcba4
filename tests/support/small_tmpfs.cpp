/*
 * Mounts a small tmpfs on a fresh directory when run as root, and otherwise keeps the reason for
 * the test to report.
 */
#include "support/small_tmpfs.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dirlume {

SmallTmpfs::SmallTmpfs(const std::filesystem::path& where, unsigned long flags) : where_(where) {
  std::filesystem::create_directory(where_);
  if (::geteuid() != 0) {
    reason_ = "not running as root";
  } else if (::mount("tmpfs", where_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | flags, "size=64k,mode=0755") != 0) {
    reason_ = std::string("mount -t tmpfs -o size=64k failed: ") + std::strerror(errno);
  } else {
    mounted_ = true;
  }
}

SmallTmpfs::~SmallTmpfs() {
  // If files there are still open, umount fails as busy; the lazy detach then takes the mount out
  // of the tree.
  if (mounted_ && ::umount(where_.c_str()) != 0) ::umount2(where_.c_str(), MNT_DETACH);
}

}  // namespace dirlume
