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
  std::string anchor = {};                     // the id of its row on the modern page (row_ids.h)
  friend bool operator==(const FileRecord&, const FileRecord&) = default;
};

}  // namespace dirlume
