// The index page of a whole board and its new-files page in the modern
// format: one table row per file area, or per new file.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "render/new_files.h"
#include "render/board_pages.h"
#include "system/output_writer.h"

namespace dirlume {

// The head, the table with its caption (the title and the date stamp), one
// row per area (its title linked to its page, the number of files, their
// total size, the newest file date, the description), the footer and the
// script that sorts the table.
void writeModernIndexPage(OutputWriter& page, const IndexSettings& index, const std::vector<IndexRow>& rows,
                          const CalendarDate& today, const std::optional<NewFilesNote>& newFiles = std::nullopt);

// The new-files page: the search field, one row per file (its area's title
// linked to the area page, the name linked to the file, the size, the date
// and the description), newest first and sortable; a line that says there
// is nothing new when there is not; the link back and the footer.
void writeModernNewFilesPage(OutputWriter& page, const IndexSettings& settings, const std::vector<NewFile>& files,
                             int days, std::string_view backTarget, std::string_view backText,
                             const CalendarDate& today);

}  // namespace dirlume
