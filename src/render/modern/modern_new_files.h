// The new-files page of a whole board in the modern format: one table row
// per new file, newest first.
#pragma once

#include <string_view>
#include <vector>

#include "render/board_pages.h"
#include "render/new_files.h"
#include "system/output_writer.h"

namespace dirlume {

// The new-files page: the search field, one row per file (its area's title
// linked to the file's row on the area's page that holds it, the name linked to the file, the size, the date
// and the description), newest first and sortable; a line that says there
// is nothing new when there is not; the link back and the footer.
void writeModernNewFilesPage(OutputWriter& page, const IndexSettings& settings, const std::vector<NewFile>& files,
                             int days, std::string_view backTarget, std::string_view backText,
                             const CalendarDate& today);

}  // namespace dirlume
