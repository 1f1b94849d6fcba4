// The markup of the page, all of it: the head, the table start with its
// caption, the column header row and an empty row; the listing rows; and
// after the rows the table end, the back link and the credit footer; and the
// index page of a whole board in the same style.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/board_pages.h"
#include "render/classic/listing_entry.h"
#include "render/page_defaults.h"
#include "render/page_settings.h"
#include "system/output_writer.h"

namespace dirlume {

// Nine lines, each ended by CR LF. The caption carries the title extended
// with the date stamp made from the date text (of the form "03-05-1996").
// Raises error 5, once the title element has been written, when the
// extended title would grow beyond 32,767 bytes.
void writePageStart(OutputWriter& page, const PageSettings& pageSettings, const CalendarDate& today);

// One file's row: the linked name, the size, the date and the description,
// with the description cell left open for the continuation lines.
void writeFileRow(OutputWriter& page, std::string_view linkPrefix, const ListingEntry& entry);
// More description for the row above, directly after what it has.
void writeContinuation(OutputWriter& page, std::string_view description);

// The table end, the back link and the footer, with no line end anywhere.
void writePageEnd(OutputWriter& page, const PageSettings& pageSettings);

// The head, the table with its caption (the title with the date stamp), one
// row per area (its title linked to its page, the number of files, their
// total size, the newest file date, the description) and the credit footer.
void writeClassicIndexPage(OutputWriter& page, const IndexSettings& index, const std::vector<IndexRow>& rows,
                           const CalendarDate& today, const std::optional<NewFilesNote>& newFiles);

// The new-files page, in UTF-8 (its head says so): the same head and caption
// as the index, then one row
// per file (its area's title linked to the area page, the name linked to
// the file, the size, the date and the description), newest first; a line
// that says there is nothing new when there is not; the link back and the
// footer.
void writeClassicNewFilesPage(OutputWriter& page, const IndexSettings& settings, const std::vector<NewFile>& files,
                              int days, std::string_view backTarget, std::string_view backText,
                              const CalendarDate& today);

}  // namespace dirlume
