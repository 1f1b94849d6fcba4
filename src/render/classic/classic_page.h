// The classic page of a listing: the head, the table start with its
// caption, the column header row and an empty row; the rows, cut from the
// listing's lines by the old layout's own rules (the name columns
// lower-cased and linked, every line that names no file added to the row
// above); and the table end, the back link and the credit footer.
#pragma once

#include <memory>
#include <string_view>

#include "listing/listing_reader.h"
#include "render/listing_output.h"
#include "render/page_settings.h"
#include "system/output_writer.h"

namespace dirlume {

// The page as an output: the start, the rows, the end.
std::unique_ptr<ListingOutput> classicPage(OutputWriter& page, const PageSettings& settings,
                                           const CalendarDate& today);

// Nine lines, each ended by CR LF. The caption carries the title extended
// with the date stamp made from the date text (of the form "03-05-1996").
// Raises error 5, once the title element has been written, when the
// extended title would grow beyond 32,767 bytes.
void writePageStart(OutputWriter& page, const PageSettings& pageSettings, const CalendarDate& today);

// The rows alone, from the whole listing: skips `headerLinesToSkip` lines
// (see readListingLines), then writes every further line as a table row
// when it names a file, or as bare description text for the row above when
// it does not. Writes no line end and leaves the last row's description
// cell open.
void convertListing(const PageSettings& settings, ListingReader& listing, OutputWriter& page);

// The table end, the back link and the footer, with no line end anywhere.
void writePageEnd(OutputWriter& page, const PageSettings& pageSettings);

}  // namespace dirlume
