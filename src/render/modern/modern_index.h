// The index page of a whole board in the modern format: one table row per
// file area.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "render/board_pages.h"
#include "system/output_writer.h"

namespace dirlume {

// The head, the table with its caption (the title and the date stamp), one
// row per area (its title linked to its page, the number of files, their
// total size, the newest file date, the description), the line that leads
// to the new files with the link to the board's feed beside it, the footer
// and the script that sorts the table.
void writeModernIndexPage(OutputWriter& page, const IndexSettings& index, const std::vector<IndexRow>& rows,
                          const CalendarDate& today, const std::optional<NewFilesNote>& newFiles = std::nullopt);

}  // namespace dirlume
