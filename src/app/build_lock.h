// The lock that keeps two builds of one output folder from running at once.
#pragma once

#include <functional>
#include <string>

namespace dirlume {

// The name of the lock file in the output folder; it stays there.
inline constexpr const char* buildLockName = ".dirlume.lock";

class BuildLock {
 public:
  // Takes the lock of `folder`, waiting while another build holds it; calls
  // `waiting` once before such a wait. Raises the numbered error about the
  // lock file when it cannot be opened.
  BuildLock(const std::string& folder, const std::function<void()>& waiting);
  ~BuildLock();
  BuildLock(const BuildLock&) = delete;
  BuildLock& operator=(const BuildLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace dirlume
