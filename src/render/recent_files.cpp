#include "render/recent_files.h"

#include <algorithm>
#include <cstddef>

namespace dirlume {
namespace {

bool continuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

FileRecord shownAsNew(const FileRecord& file) {
  // Every field as it is but the description, of which no more lines are
  // copied than are shown, however many the file has.
  const auto linesShown = static_cast<std::ptrdiff_t>(std::min(file.description.size(), descriptionLinesShown));
  FileRecord shown{file.name,
                   file.link,
                   file.size,
                   file.date,
                   file.offline,
                   {file.description.begin(), file.description.begin() + linesShown},
                   file.listedDate,
                   file.markedNew,
                   file.downloads};
  // Where its row is, which the new-files page and the feed link to.
  shown.anchor = file.anchor;
  shown.page = file.page;
  for (std::string& line : shown.description) {
    if (line.size() <= descriptionLineBytesShown) continue;
    std::size_t end = descriptionLineBytesShown;
    while (end > 0 && continuesCharacter(line[end])) --end;
    line.resize(end);
  }
  return shown;
}

void keepNewestShown(std::vector<NewFile>& files) {
  sortNewestFirst(files);
  if (files.size() > newFilesShown) files.resize(newFilesShown);
}

void RecentFileKeeper::file(const FileRecord& file) {
  if (!isRecentFile(file.date, built_, newDays_)) return;
  std::vector<Kept>& into = isNewFile(file.date, built_, newDays_) ? new_ : later_;
  into.push_back({shownAsNew(file), told_++});
  if (into.size() < recentFilesKept) return;
  if (&into == &new_) {
    trimNew();
  } else {
    trimLater();
  }
}

// The newest first; of one date, the first listed.
void RecentFileKeeper::trimNew() {
  if (new_.size() <= newFilesShown) return;
  std::ranges::sort(new_, [](const Kept& a, const Kept& b) {
    return *a.file.date != *b.file.date ? *a.file.date > *b.file.date : a.order < b.order;
  });
  new_.resize(newFilesShown);
}

// The earliest first; of one date, the first listed. A file of a date left
// out may be new on that day and later, when the files kept no longer tell
// all that is new.
void RecentFileKeeper::trimLater() {
  if (later_.size() <= newFilesShown) return;
  std::ranges::sort(later_, [](const Kept& a, const Kept& b) {
    return *a.file.date != *b.file.date ? *a.file.date < *b.file.date : a.order < b.order;
  });
  const CalendarDate firstLeftOut = *later_[newFilesShown].file.date;
  if (!enoughBefore_ || firstLeftOut < *enoughBefore_) enoughBefore_ = firstLeftOut;
  later_.resize(newFilesShown);
}

RecentFiles RecentFileKeeper::take() {
  trimNew();
  trimLater();
  std::vector<Kept> kept = std::move(new_);
  kept.insert(kept.end(), std::make_move_iterator(later_.begin()), std::make_move_iterator(later_.end()));
  later_.clear();
  std::ranges::sort(kept, {}, &Kept::order);
  RecentFiles recent{{}, enoughBefore_};
  recent.files.reserve(kept.size());
  for (Kept& file : kept) recent.files.push_back(std::move(file.file));
  return recent;
}

}  // namespace dirlume
