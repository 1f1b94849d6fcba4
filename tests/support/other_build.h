// Another build of an output folder, as a test plays it: the folder's lock
// taken as a build takes it, and let go when the object goes or at
// release().
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace dirlume {

class OtherBuild {
 public:
  // Makes `folder` if it is not there yet.
  explicit OtherBuild(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    lock_ = ::open((folder / ".dirlume.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct flock writeLock {};
    writeLock.l_type = F_WRLCK;
    writeLock.l_whence = SEEK_SET;
    held_ = lock_ >= 0 && ::fcntl(lock_, F_OFD_SETLK, &writeLock) == 0;
  }
  ~OtherBuild() { release(); }
  OtherBuild(const OtherBuild&) = delete;
  OtherBuild& operator=(const OtherBuild&) = delete;

  // Whether the lock was taken.
  bool holdsLock() const { return held_; }
  void release() {
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
    held_ = false;
  }

 private:
  int lock_ = -1;
  bool held_ = false;
};

}  // namespace dirlume
