// FileStamp: what tells one version of a file from another, as stat gives
// it: its size and modification time, and the device and inode that tell a
// file put in its place by a rename from the same file written again.
#pragma once

#include <cstdint>

namespace dirlume {

struct FileStamp {
  std::int64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;  // since the epoch
  std::int64_t device = 0;
  std::int64_t inode = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

}  // namespace dirlume
