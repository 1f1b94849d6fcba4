// What one reading of a listing found: the layout it was read as, how many
// files and headings it gave, and how many of those headings look like
// file lines all the same; and the word to the sysop when that is little.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/layouts.h"
#include "listing/listing_events.h"

namespace dirlume {

struct ReadingReport {
  ListingLayout layout = ListingLayout::pcboard;
  bool layoutFound = false;  // found from the listing, not asked for
  std::int64_t files = 0;
  std::int64_t headings = 0;
  std::int64_t fileLikeHeadings = 0;
  // Of an area with a files folder: the listed files the folder lacks, those
  // whose listed size or date is not the disk's, and the downloads that no
  // listing names, by their names on disk.
  std::int64_t unavailable = 0;
  std::int64_t differing = 0;
  std::vector<std::string> unlisted = {};
};

// Counts the files and headings of the events into `report`.
class ReadingCount final : public ListingEvents {
 public:
  explicit ReadingCount(ReadingReport& report) : report_(report) {}
  void fileStart(const ListedFile&) override { ++report_.files; }
  void heading(std::string_view line) override;

 private:
  ReadingReport& report_;
};

// Whether a line looks like a file line of some layout: a word at its
// start, and later a number followed somewhere by a date.
bool looksLikeFileLine(std::string_view line);

// What is wrong with a reading that read little: no file at all, or more
// than a fifth of the lines read as headings that look like file lines
// ("no file lines read as pcboard"); nothing for a reading that is fine.
std::optional<std::string> readingProblem(const ReadingReport& report);

// The hint after a problem: "; try " and `how` ("--layout ") before the
// other layouts ("name-size-date or files-bbs"); empty when there is none.
std::string readingHint(ListingLayout layout, std::string_view how);

}  // namespace dirlume
