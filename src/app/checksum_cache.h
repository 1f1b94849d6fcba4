// The checksums a build has taken and what it found inside the archives,
// kept in a hidden file of their own in the output folder: each by the
// device, inode, size and modification time of its file, so that a file
// still the same is never read again.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "files/area_folder.h"

namespace dirlume {

// The name of the cache file in the output folder.
inline constexpr std::string_view checksumCacheName = ".dirlume-sums";

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;
  friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

inline FileIdentity identityOf(const FolderFile& file) {
  return {file.device, file.inode, file.size, file.modifiedNanoseconds};
}

// What a file was read for: its SHA-256 in lower-case hex, and what is
// inside it when it is an archive.
struct FileFacts {
  std::string sha256;
  std::optional<ArchiveContents> archive;
  friend bool operator==(const FileFacts&, const FileFacts&) = default;
};

// By file.
using ChecksumCache = std::map<FileIdentity, FileFacts>;

// The cache file's text, and the cache it holds: a line that is not as
// checksumText writes it is left out, and a file of another version, or no
// cache file at all, holds nothing.
std::string checksumText(const ChecksumCache& cache);
ChecksumCache parseChecksums(std::string_view text);

}  // namespace dirlume
