// What an area's files folder holds, as the outputs are told of it: each
// download's name as the disk spells it, its size and its day. Plain data;
// the build reads the folder and fills it in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/calendar_date.h"

namespace dirlume {

// One member of an archive, its name as the archive gives it (bytes, read
// as UTF-8 when they are, else in the area's charset).
struct DiskMember {
  std::string name;
  std::optional<std::int64_t> size;
  std::optional<CalendarDate> date;
  bool folder = false;
  friend bool operator==(const DiskMember&, const DiskMember&) = default;
};

// What is inside a download that is an archive of a format that is read.
struct DiskArchive {
  std::string format;
  std::vector<DiskMember> members;  // at most the limit
  std::int64_t memberCount = 0;     // listed or not
  std::string description;          // FILE_ID.DIZ or DESC.SDI as stored, in the area's charset; may be empty
  bool cut = false;                 // a limit or damage ended the reading early
  friend bool operator==(const DiskArchive&, const DiskArchive&) = default;
};

struct DiskFile {
  std::string name;  // as it is on disk
  std::int64_t size = 0;
  CalendarDate date;  // the local day it was last changed
  std::string sha256 = {};  // in lower-case hex; empty when it could not be read
  std::optional<DiskArchive> archive = {};  // nothing: no archive of a format that is read ("contents not shown")
  friend bool operator==(const DiskFile&, const DiskFile&) = default;
};

// Whether the downloads that no listing names are added after the listed
// files, or only told of.
enum class UnlistedFiles { report, show };

// The names the site file gives the choices.
inline std::optional<UnlistedFiles> unlistedFilesNamed(std::string_view name) {
  if (name == "report") return UnlistedFiles::report;
  if (name == "show") return UnlistedFiles::show;
  return std::nullopt;
}
inline std::vector<std::string> unlistedFilesNames() { return {"report", "show"}; }

struct AreaDisk {
  std::vector<DiskFile> files;
  UnlistedFiles unlisted = UnlistedFiles::report;
  friend bool operator==(const AreaDisk&, const AreaDisk&) = default;
};

}  // namespace dirlume
