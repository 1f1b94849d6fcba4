#include "listing/listing_summary.h"

namespace dirlume {

void EventFanOut::fileStart(const ListedFile& file) {
  if (summary_ != nullptr) summary_->count(file.bytes, file.listed);
  for (ListingEvents* listener : listeners_) listener->fileStart(file);
}

}  // namespace dirlume
