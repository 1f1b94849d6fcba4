// convertListing: the listing's lines turned into the rows of the page's table.
#pragma once

#include "conversion/page_settings.h"
#include "conversion/listing_reader.h"
#include "conversion/listing_summary.h"
#include "conversion/page_writer.h"

namespace dirlume {

// Skips `headerLinesToSkip` lines (counted in single precision, so that from
// 16,777,216 on the skip ends only when the listing runs out, with error 62),
// then writes every further line as a table row when it names a file, or as
// bare description text for the row above when it does not. Writes no line
// end and leaves the last row's description cell open.
// Every file line is counted into `summary` when one is given.
void convertListing(const PageSettings& pageSettings, ListingReader& listing, PageWriter& page,
                    ListingSummary* summary = nullptr);

}  // namespace dirlume
