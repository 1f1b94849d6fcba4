// The FileStamp of what stat or fstat tells of a file.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "system/file_stamp.h"

namespace dirlume {

inline FileStamp fileStampOf(const struct stat& info) {
  constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;
  return {static_cast<std::int64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * nanosecondsPerSecond + info.st_mtim.tv_nsec,
          static_cast<std::int64_t>(info.st_dev), static_cast<std::int64_t>(info.st_ino)};
}

}  // namespace dirlume
