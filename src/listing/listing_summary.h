// What an index tells of one listing: how many files it lists, their total
// size and the newest file date, counted from the listing's events.
#pragma once

#include <cstdint>
#include <optional>

#include "listing/listing_events.h"
#include "text/calendar_date.h"

namespace dirlume {

struct ListingSummary {
  std::int64_t files = 0;       // file lines
  std::int64_t totalBytes = 0;  // the sum of the sizes that are numbers
  std::optional<CalendarDate> newest;

  // A file whose size and date have been read already.
  void count(const std::optional<std::int64_t>& bytes, const std::optional<CalendarDate>& date) {
    ++files;
    if (bytes) totalBytes += *bytes;
    if (date && (!newest || *date > *newest)) newest = date;
  }
  friend bool operator==(const ListingSummary&, const ListingSummary&) = default;
};

}  // namespace dirlume
