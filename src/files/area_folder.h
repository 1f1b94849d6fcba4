// The files folder of a file area: the downloads themselves, as the disk
// holds them. Only looked at, never written: the regular files directly in
// the folder with their sizes and times, and what was passed over and why.
// The real one is posix_area_folder.h; tests use memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/archive_reading.h"

namespace dirlume {

// One download of the folder.
struct FolderFile {
  std::string name;  // as it is on disk
  std::int64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;  // since the epoch
  // Which file it is: a checksum is of this file alone, and stays while
  // these and the size and time stay.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FolderFile&, const FolderFile&) = default;
};

// Why an entry of the folder is no download.
enum class FolderSkip {
  linkOutside,  // a symbolic link to something outside the folder, or to nothing
  device,       // a character or block device
  fifo,         // a named pipe
  socket,
  unreadable,   // its type or size could not be learned
};

struct SkippedEntry {
  std::string name;
  FolderSkip why = FolderSkip::unreadable;
  friend bool operator==(const SkippedEntry&, const SkippedEntry&) = default;
};

struct FolderContents {
  std::int64_t folderModifiedNanoseconds = 0;  // of the folder itself: an entry added, renamed or removed
  std::vector<FolderFile> files;      // sorted by name
  std::vector<SkippedEntry> skipped;  // sorted by name
};

// What a skip is called in a warning: "a link outside the folder".
const char* skipText(FolderSkip why);

class AreaFolders {
 public:
  virtual ~AreaFolders() = default;
  // The downloads of `folder`. Hidden entries (a name starting with ".")
  // and folders are left out without a word. Raises the numbered error
  // about `folder` when it cannot be read.
  virtual FolderContents contents(const std::string& folder) = 0;
  // The SHA-256 of the download `file` of `folder`, as contents() gave it,
  // in 64 lower-case hex digits; nothing when the file cannot be read or is
  // no longer that file (another device, inode, size or time, no regular
  // file, or a link that now leads out of the folder), so that nothing but
  // the download found is ever read.
  virtual std::optional<std::string> sha256(const std::string& folder, const FolderFile& file) = 0;
  // What is inside the download when it is an archive, read as sha256()
  // reads it; nothing when it cannot be opened so.
  virtual std::optional<ArchiveContents> archive(const std::string& folder, const FolderFile& file) = 0;
};

}  // namespace dirlume
