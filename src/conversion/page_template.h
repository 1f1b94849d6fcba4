// The markup of the page, all of it: the head, the table start with its
// caption, the column header row and an empty row; the listing rows; and
// after the rows the table end, the back link and the credit footer.
#pragma once

#include <string_view>

#include "conversion/listing_entry.h"
#include "conversion/page_settings.h"
#include "conversion/page_writer.h"

namespace dirlume {

// Nine lines, each ended by CR LF. The caption carries the title extended
// with the date stamp made from the date text (of the form "03-05-1996").
// Raises error 5, once the title element has been written, when the
// extended title would grow beyond 32,767 bytes.
void writePageStart(PageWriter& page, const PageSettings& pageSettings, std::string_view dateText);

// One file's row: the linked name, the size, the date and the description,
// with the description cell left open for the continuation lines.
void writeFileRow(PageWriter& page, std::string_view linkPrefix, const ListingEntry& entry);
// More description for the row above, directly after what it has.
void writeContinuation(PageWriter& page, std::string_view description);

// The table end, the back link and the footer, with no line end anywhere.
void writePageEnd(PageWriter& page, const PageSettings& pageSettings);

}  // namespace dirlume
