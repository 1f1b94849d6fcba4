// What a whole-board build remembers between runs, in a small file in the
// output folder: each area's page as it was written and the summary of its
// listing, so that an index made after a partial rebuild is still right.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "render/file_record.h"
#include "listing/listing_summary.h"

namespace dirlume {

// The name of the state file in the output folder.
inline constexpr std::string_view buildStateName = ".dirlume-state";

// A page file as the build left it; a page that no longer matches was
// changed by someone else, and its area is converted again.
struct PageStamp {
  std::int64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;
  friend bool operator==(const PageStamp&, const PageStamp&) = default;
};

struct AreaRecord {
  std::string page;
  ListingSummary summary;
  PageStamp stamp;
  // The files dated no earlier than the start of the new-files window of
  // the build that converted the area, later ones included: a file can
  // only age out of the window while its listing stays the same.
  std::vector<FileRecord> recent;
  friend bool operator==(const AreaRecord&, const AreaRecord&) = default;
};

struct BuildState {
  std::map<std::string, AreaRecord> areas;  // by area name
  // The board's own files (the index, the new-files page, ...) by their
  // names in the output folder, as the last build that wrote them left
  // them; one that failed to be written is not among them.
  std::map<std::string, PageStamp> boardFiles = {};
  // The day the new-files page and the feed were made for.
  std::optional<CalendarDate> built;
  friend bool operator==(const BuildState&, const BuildState&) = default;
};

// The text of the state file.
std::string stateText(const BuildState& state);

// The state a text describes. Whatever cannot be read is left out: a lost
// or damaged file costs a rebuild of the areas it no longer tells of, never
// a failure.
BuildState parseState(std::string_view text);

}  // namespace dirlume
