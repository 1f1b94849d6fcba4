// The modern page of a listing: HTML5 in UTF-8 with the header lines as a
// banner, a search field, and one table row per file (heading lines as rows
// across the table), written in one pass from the listing's events.
#pragma once

#include <memory>
#include <string_view>

#include "listing/listing_reader.h"
#include "render/listing_output.h"
#include "render/page_settings.h"
#include "system/output_writer.h"

namespace dirlume {

// The page as an output: the head (raising error 5, before anything is
// written, when the title with the date stamp would grow beyond the longest
// text), the banner, the search field and the table, then the link back,
// the footer, the script and the end of the page.
std::unique_ptr<ListingOutput> modernPage(OutputWriter& page, const PageSettings& settings,
                                          const CalendarDate& today);

// The banner, the search field and the whole table alone, from the whole
// listing read by the reader of its layout.
void convertModernListing(const PageSettings& settings, const CalendarDate& today, ListingReader& listing,
                          OutputWriter& page);

}  // namespace dirlume
