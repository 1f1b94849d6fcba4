// The modern page of a listing: HTML5 in UTF-8 with the header lines as a
// banner, a search field, and one table row per file (heading lines as rows
// across the table), written in one pass as the listing is read.
#pragma once

#include <string_view>

#include "render/file_records.h"
#include "listing/listing_reader.h"
#include "listing/listing_summary.h"
#include "render/page_settings.h"
#include "system/output_writer.h"

namespace dirlume {

// The head, up to <main>. Raises error 5, before anything is written, when
// the title with the date stamp would grow beyond the longest text.
void writeModernPageStart(OutputWriter& page, const PageSettings& settings, std::string_view dateText);

// The banner, the search field and the whole table, from the listing; every
// file line is counted into `summary`, and made a record for `listener`
// when there is one.
void convertModernListing(const PageSettings& settings, std::string_view dateText, ListingReader& listing,
                          OutputWriter& page, ListingSummary& summary, FileListener* listener = nullptr);

// The link back, the footer, the script and the end of the page.
void writeModernPageEnd(OutputWriter& page, const PageSettings& settings);

}  // namespace dirlume
