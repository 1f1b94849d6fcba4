// A tmpfs of 64 KiB mounted for a test (a disk that fills up at once, or a
// read-only one), unmounted when it goes. Mounting needs root.
#pragma once

#include <filesystem>
#include <string>

namespace dirlume {

class SmallTmpfs {
 public:
  // Mounts on `where`, made first; `flags` are further mount flags such as MS_RDONLY.
  explicit SmallTmpfs(const std::filesystem::path& where, unsigned long flags = 0);
  ~SmallTmpfs();
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  // Why it is not mounted.
  const std::string& reason() const { return reason_; }

 private:
  std::filesystem::path where_;
  bool mounted_ = false;
  std::string reason_;
};

}  // namespace dirlume
