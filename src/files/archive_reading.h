// What is inside a download that is an archive, read with libarchive: its
// members' names, sizes and times, and its FILE_ID.DIZ or DESC.SDI. Nothing
// is extracted; a member's name is text, never a path. Every read is
// bounded, against archives made to exhaust the reader.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dirlume {

struct ArchiveLimits {
  std::size_t members = 10'000;                 // listed at most; later ones are counted only
  std::size_t dizBytes = 256 * 1024;            // of the description file read at most
  std::int64_t memberBytes = std::int64_t{1} << 30;  // of member data unpacked at most, in all
  std::int64_t ratio = 1'000;                   // unpacked bytes per packed byte beyond which it stops
  std::chrono::milliseconds time{10'000};       // spent on one archive at most
};

inline constexpr ArchiveLimits archiveLimits = {};

struct ArchiveMember {
  std::string name;  // the bytes the archive gives; not checked to be any charset
  std::optional<std::int64_t> size;
  std::optional<std::int64_t> modifiedSeconds;  // since the epoch
  bool folder = false;
  friend bool operator==(const ArchiveMember&, const ArchiveMember&) = default;
};

// Why a reading ended before the archive's end.
enum class ArchiveStop {
  none,
  tooManyMembers,  // the members beyond the limit are not listed
  tooMuchData,     // the unpacked bytes passed their limit
  ratio,           // the unpacking ratio passed its limit
  time,            // the time limit passed
  damaged,         // libarchive could read no further
};

struct ArchiveContents {
  bool read = false;  // a format libarchive knows; false: "contents not shown"
  std::string format;  // libarchive's name of it
  std::vector<ArchiveMember> members;
  std::int64_t memberCount = 0;  // those listed and those past the limit
  std::string description;  // the bytes of FILE_ID.DIZ or DESC.SDI, as stored; empty when none
  ArchiveStop stop = ArchiveStop::none;
  friend bool operator==(const ArchiveContents&, const ArchiveContents&) = default;
};

// The contents of the archive in `bytes`, or of the open file `fd` (read
// from where it stands, never closed here).
ArchiveContents readArchiveBytes(std::string_view bytes, const ArchiveLimits& limits = archiveLimits);
ArchiveContents readArchiveFile(int fd, const ArchiveLimits& limits = archiveLimits);

// Whether a member's name is that of the description BBS software reads
// from an upload: FILE_ID.DIZ or DESC.SDI, in any case, at the top.
bool isDescriptionName(std::string_view name);

}  // namespace dirlume
