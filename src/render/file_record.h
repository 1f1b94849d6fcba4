// FileRecord: one file of a listing as the machine-readable outputs tell of
// it (the JSON files, the feed, the new-files page): every text in UTF-8,
// with the colour codes and display macros already taken out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/calendar_date.h"

namespace dirlume {

// What is inside a download that is an archive, its texts in UTF-8.
struct MemberRecord {
  std::string name;
  std::optional<std::int64_t> size;
  std::optional<CalendarDate> date;
  bool folder = false;
  friend bool operator==(const MemberRecord&, const MemberRecord&) = default;
};

struct ArchiveRecord {
  std::string format;
  std::vector<MemberRecord> members;
  std::int64_t memberCount = 0;
  bool cut = false;
  std::vector<std::string> description;  // FILE_ID.DIZ's lines as plain text
  friend bool operator==(const ArchiveRecord&, const ArchiveRecord&) = default;
};

struct FileRecord {
  std::string name;  // as the page shows it
  std::string link;  // the address as the page's link has it; empty for a file that is off-line
  std::optional<std::int64_t> size;  // bytes; nothing when the size column holds no number
  std::optional<CalendarDate> date;   // nothing for an off-line file
  bool offline = false;              // OFF-LINE or DELETED in the date column
  std::vector<std::string> description;  // one text per description line
  std::string listedDate = {};           // the date as listed when it is no date; empty otherwise
  bool markedNew = false;                // the listing marks the file new
  std::optional<std::int64_t> downloads = {};  // how often it was downloaded, when the listing says
  bool unavailable = false;  // not in the area's files folder: no link
  std::string diskName = {};  // as the area's files folder spells it; empty without one
  std::string sha256 = {};   // of the file in the area's files folder, in hex; empty when not known
  // What is inside it, when it is an archive whose format is read.
  std::optional<ArchiveRecord> archive = {};
  std::string anchor = {};                     // the id of its row on the modern page (row_ids.h)
  std::size_t page = 1;  // the numbered page of the area that holds the row (page_numbers.h), from 1
  friend bool operator==(const FileRecord&, const FileRecord&) = default;
};

}  // namespace dirlume
