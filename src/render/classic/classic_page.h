// The classic page of a listing: its rows cut from the listing's lines by
// the old layout's own rules (the name columns lower-cased and linked, every
// line that names no file added to the row above), between the head and
// the end of page_template.h.
#pragma once

#include <memory>
#include <string_view>

#include "listing/listing_reader.h"
#include "render/listing_output.h"
#include "render/page_settings.h"
#include "system/output_writer.h"

namespace dirlume {

// The page as an output: the head, the rows, the end.
std::unique_ptr<ListingOutput> classicPage(OutputWriter& page, const PageSettings& settings,
                                           const CalendarDate& today);

// The rows alone, from the whole listing: skips `headerLinesToSkip` lines
// (see readListingLines), then writes every further line as a table row
// when it names a file, or as bare description text for the row above when
// it does not. Writes no line end and leaves the last row's description
// cell open.
void convertListing(const PageSettings& settings, ListingReader& listing, OutputWriter& page);

}  // namespace dirlume
