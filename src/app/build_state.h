// What a whole-board build remembers between runs, in a small file in the
// output folder: each area's page as it was written, its listing as it was
// read and its summary, what the new-files pages need of its files, and
// the board's own files as written, so that an index made after a partial
// rebuild is still right. The file is sealed with a checksum, and read a
// piece at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "listing/listing_summary.h"
#include "render/file_record.h"
#include "system/byte_stream.h"
#include "system/file_stamp.h"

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
  // What the new-files pages of the build that converted the area, and of
  // later days, need of its files (render/recent_files.h), in listing order:
  // a file can only age out of the window while its listing stays the same.
  std::vector<FileRecord> recent;
  // The build day the area was converted for, and the first day on which
  // `recent` may no longer be enough (nothing: never).
  std::optional<CalendarDate> convertedFor = {};
  std::optional<CalendarDate> enoughBefore = {};
  // The listing the page was made from, as it was opened and read whole.
  std::optional<FileStamp> listing = {};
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

// Why a state file told nothing: none was there, it was written by another
// version of the program, or its checksum or its contents are wrong.
enum class StateProblem { none, missing, otherVersion, damaged };

struct StateReading {
  BuildState state;
  StateProblem problem = StateProblem::none;
};

// The text of the state file: a first line with the version of its layout,
// the lines of the state, and a last line with the checksum of all before it.
std::string stateText(const BuildState& state);

// `lines` (the state's lines, each ended by a line end) with the version
// line before them and the checksum line after them.
std::string sealedStateText(std::string_view lines);

// The state `source` holds, read a piece at a time: no more than one line
// and what the state keeps is held at once. Only the areas `wanted` accepts
// the names of are kept (all when it is empty). A state of another version,
// or one whose checksum or any line is wrong, or whose source fails to be
// read, gives an empty state and its problem: every area is converted
// again, never one trusted on damaged records.
StateReading readState(ByteSource& source, const std::function<bool(std::string_view)>& wanted = {});

// The state of a whole text, read as readState reads it.
StateReading parseState(std::string_view text);

}  // namespace dirlume
