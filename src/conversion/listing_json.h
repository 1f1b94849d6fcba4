// The machine-readable list of an area's files: NAME.json beside the page,
// and site.json for the whole board put together from them. The shape is
// written down as a JSON Schema in docs/dirlume.schema.json.
//
// An area's file is written as it is converted, one file per line between
// the line `"files":[` and the line `],`, so that site.json can take the
// files of each area's file as they stand.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/file_record.h"
#include "conversion/page_writer.h"
#include "system/byte_stream.h"
#include "conversion/listing_summary.h"

namespace dirlume {

struct AreaHeading {
  std::string name;
  std::string title;
  std::string page;
};

// `{"name":…,"title":…,"page":…,` and the line that opens the files.
std::string areaJsonStart(const AreaHeading& area);
// One file as one line, with `area` naming its area; `first` leaves out the
// comma that parts it from the one before.
std::string fileJsonLine(const FileRecord& file, std::string_view area, bool first);
// The line that closes the files and the counts.
std::string areaJsonEnd(const ListingSummary& summary);

// The file lines of an area's JSON, as areaJsonStart and areaJsonEnd framed
// them; nothing when the text is not such a file.
std::optional<std::string_view> fileLinesOf(std::string_view areaJson);

// Copies the file lines of an area's JSON, read from `areaJson`, to `out`,
// with the comma that parts them from the files before when `first` is
// false; gives whether any line was copied from a list that was read to
// its end. Reads line by line, so that an area's list of any length costs
// no more memory than one line.
bool copyFileLines(ByteSource& areaJson, PageWriter& out, bool first);

struct SiteJsonArea {
  AreaHeading heading;
  std::string json;         // the area's JSON file, relative to site.json
  std::string description;  // UTF-8
  std::optional<ListingSummary> summary;
};

// The whole of site.json: the board's title, the build date, the areas
// with their counts, and every file of every area (`fileLines`, one string
// per area as fileLinesOf gave it, in the areas' order).
std::string siteJson(std::string_view title, const ListingDate& built, const std::vector<SiteJsonArea>& areas,
                     const std::vector<std::string>& fileLines);

// site.json in pieces, for a board too large to hold: what comes before
// the files, and what comes after them.
std::string siteJsonStart(std::string_view title, const ListingDate& built, const std::vector<SiteJsonArea>& areas);
std::string_view siteJsonEnd();

}  // namespace dirlume
