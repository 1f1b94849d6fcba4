// The machine-readable lists of a board: NAME.json beside each area's page
// with every file of its listing, written as it is converted (one file per
// line), and site.json with the areas, their counts and their lists. The
// shape is written down as a JSON Schema in docs/dirlume.schema.json.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/file_record.h"
#include "listing/listing_summary.h"

namespace dirlume {

struct AreaHeading {
  std::string name;
  std::string title;
  std::string page;
};

// `{"name":…,"title":…,"page":…,` and the line that opens the files.
std::string areaJsonStart(const AreaHeading& area);
// What is inside a file that is an archive, appended to `out` as the
// members of its line: ,"archive":{...}.
void appendArchiveJson(std::string& out, const ArchiveRecord& archive);
// The line that closes the files and the counts.
std::string areaJsonEnd(const ListingSummary& summary);

struct SiteJsonArea {
  AreaHeading heading;      // its page empty (null) while the area has none
  std::string json;         // the area's JSON file, relative to site.json; empty (null) while it has none
  std::string description;  // UTF-8
  std::optional<ListingSummary> summary;
};

// The whole of site.json: the board's title, the build date, and the areas
// with their counts and the names of their own lists.
std::string siteJson(std::string_view title, const CalendarDate& built, const std::vector<SiteJsonArea>& areas);

}  // namespace dirlume
