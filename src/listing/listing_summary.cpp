/*
 * Adds each file's already read size and date to summary_.
 */
#include "listing/listing_summary.h"

namespace dirlume {

void EventFanOut::count(const ListedFile& file) { summary_->count(file.bytes, file.listed); }

}  // namespace dirlume
