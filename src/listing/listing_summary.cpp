#include "listing/listing_summary.h"

namespace dirlume {

void ListingSummary::count(std::optional<std::int64_t> bytes, const std::optional<CalendarDate>& date) {
  ++files;
  if (bytes) totalBytes += *bytes;
  if (date && (!newest || *date > *newest)) newest = date;
}

}  // namespace dirlume
