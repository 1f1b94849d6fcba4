// The index page of a whole board in the modern format: one table row per
// file area, with its title linked to its page.
#pragma once

#include <string_view>
#include <vector>

#include "conversion/page_template.h"
#include "conversion/page_writer.h"

namespace dirlume {

// The head, the table with its caption (the title and the date stamp), one
// row per area (its title linked to its page, the number of files, their
// total size, the newest file date, the description), the footer and the
// script that sorts the table.
void writeModernIndexPage(PageWriter& page, const IndexSettings& index, const std::vector<IndexRow>& rows,
                          std::string_view dateText);

}  // namespace dirlume
