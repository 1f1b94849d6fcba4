/*
 * Decides which files count as new on the day the pages are built, and gives the texts, the order
 * and the addresses for listing them. The two tests part over files dated after that day:
 * isNewFile refuses them, isRecentFile takes them.
 */
#include "render/new_files.h"

#include "render/page_numbers.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace dirlume {
namespace {

// Counts days on one line, so differences hold across months and leap years: 28 February to 1
// March 1996 is 2. The month must be 1 to 12.
std::chrono::sys_days daysOf(const CalendarDate& date) {
  return std::chrono::sys_days{std::chrono::year{date.year} / std::chrono::month{static_cast<unsigned>(date.month)} /
                               std::chrono::day{static_cast<unsigned>(date.day)}};
}

}  // namespace

bool isNewFile(const std::optional<CalendarDate>& date, const CalendarDate& built, int newDays) {
  if (!date) return false;
  // Both ends count: with newDays 7, a file of 1 March is new through 8 March.
  const auto age = (daysOf(built) - daysOf(*date)).count();
  return age >= 0 && age <= newDays;
}

bool isRecentFile(const std::optional<CalendarDate>& date, const CalendarDate& built, int newDays) {
  return date && (daysOf(built) - daysOf(*date)).count() <= newDays;
}

std::string newFilesText(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " new file" : " new files");
}

std::string daysText(int days) { return std::to_string(days) + (days == 1 ? " day" : " days"); }

void sortNewestFirst(std::vector<NewFile>& files) {
  // Reads each date unchecked, so every row must have one. Files of the same day keep their order.
  std::stable_sort(files.begin(), files.end(),
                   [](const NewFile& a, const NewFile& b) { return *a.file.date > *b.file.date; });
}

std::string rowAddress(const NewFile& row) {
  // Without an anchor there is no row to point to, so the page number is not used either.
  if (row.file.anchor.empty()) return row.areaPage;
  return numberedPageName(row.areaPage, row.file.page).append(1, '#').append(row.file.anchor);
}

}  // namespace dirlume
