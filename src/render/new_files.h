// What is new on a board: the window of days before the build date in which
// a file's listing date makes it new, and the files found in it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/file_record.h"
#include "listing/listing_summary.h"

namespace dirlume {

// The default width of the window, in days.
inline constexpr int defaultNewDays = 30;

// Whether `date` lies within the `newDays` days before `built`, both ends
// included: a file dated exactly `newDays` days ago is new, one dated after
// the build date is not. A file without a date is never new.
bool isNewFile(const std::optional<CalendarDate>& date, const CalendarDate& built, int newDays);

// Whether `date` is new at `built` or may become new on a later day while
// its listing stays the same: not before the window's first day.
bool isRecentFile(const std::optional<CalendarDate>& date, const CalendarDate& built, int newDays);

// The words the pages say them with: "1 new file", "12 new files"; "1 day",
// "30 days".
std::string newFilesText(std::int64_t count);
std::string daysText(int days);

// A new file with the area it belongs to.
struct NewFile {
  std::string areaName;
  std::string areaTitle;  // UTF-8
  std::string areaPage;   // the address of the area's page (pageAddress)
  FileRecord file;
};

// The address of the file's row on its area's modern page (rowAddress of
// `areaPage`): the numbered page that holds it, "#" and the row's id; the
// area's page alone for a file whose row has none.
std::string rowAddress(const NewFile& row);

// Newest first; files of the same date in the site's order of areas and the
// listing's order within an area (a stable sort of files given in that order).
void sortNewestFirst(std::vector<NewFile>& files);

}  // namespace dirlume
