// What a board keeps of an area's files for its new-files page and feed:
// no more than those pages can show, and the day from which that may no
// longer be enough, so that the area is read again by then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "render/file_records.h"
#include "render/new_files.h"

namespace dirlume {

// The most files the new-files page and the feed show: the newest.
inline constexpr std::size_t newFilesShown = 500;
// The most lines of a file's description they show, and the most bytes of
// each line (cut where a character begins).
inline constexpr std::size_t descriptionLinesShown = 20;
inline constexpr std::size_t descriptionLineBytesShown = 512;
// The most files an area keeps: those new when it was read, and as many
// dated after that day.
inline constexpr std::size_t recentFilesKept = 2 * newFilesShown;

// `file` as the new-files page and the feed show it: its description cut
// to what they show.
FileRecord shownAsNew(const FileRecord& file);

// The newest newFilesShown of `files`, newest first, in the order
// sortNewestFirst gives.
void keepNewestShown(std::vector<NewFile>& files);

struct RecentFiles {
  // In listing order.
  std::vector<FileRecord> files;
  // The first day on which `files` may lack a file the new-files page would
  // show: one dated then or later was left out. Nothing when none was.
  std::optional<CalendarDate> enoughBefore;
  friend bool operator==(const RecentFiles&, const RecentFiles&) = default;
};

// Keeps, of the files it is told of, what the new-files pages of the build
// day `built` and of later days need while the listing stays the same: the
// newFilesShown newest of those new at `built` (later days show a part of
// them), and the newFilesShown earliest of those dated after it. Holds no
// more than twice as many at any time.
class RecentFileKeeper final : public FileListener {
 public:
  RecentFileKeeper(const CalendarDate& built, int newDays) : built_(built), newDays_(newDays) {}
  // Only a file new at `built` or dated after it.
  bool wants(const ListedFile& file) const override { return isRecentFile(file.listed, built_, newDays_); }
  void file(const FileRecord& file) override;
  RecentFiles take();

 private:
  struct Kept {
    FileRecord file;
    std::uint64_t order = 0;
  };
  void trimNew();
  void trimLater();

  CalendarDate built_;
  int newDays_;
  std::uint64_t told_ = 0;
  std::vector<Kept> new_;
  std::vector<Kept> later_;
  std::optional<CalendarDate> enoughBefore_;
};

}  // namespace dirlume
