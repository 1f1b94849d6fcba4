#include "listing/listing_summary.h"

namespace dirlume {

void ListingSummary::count(std::optional<std::int64_t> bytes, const std::optional<CalendarDate>& date) {
  ++files;
  if (bytes) totalBytes += *bytes;
  if (date && (!newest || *date > *newest)) newest = date;
}

void EventFanOut::fileStart(const ListedFile& file) {
  if (summary_ != nullptr) summary_->count(file.bytes, file.listed);
  for (ListingEvents* listener : listeners_) listener->fileStart(file);
}

}  // namespace dirlume
