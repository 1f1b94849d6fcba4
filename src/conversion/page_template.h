// The bytes of the page around the listing rows: the head, the table start
// with its caption, the column header row and an empty row; and after the
// rows the table end, the back link and the credit footer.
#pragma once

#include <string_view>

#include "conversion/page_settings.h"
#include "conversion/page_writer.h"

namespace dirlume {

// Nine lines, each ended by CR LF. The caption carries the title extended
// with the date stamp made from the date text (of the form "03-05-1996").
// Raises error 5, once the title element has been written, when the
// extended title would grow beyond 32,767 bytes.
void writePageStart(PageWriter& page, const PageSettings& pageSettings, std::string_view dateText);

// The table end, the back link and the footer, with no line end anywhere.
void writePageEnd(PageWriter& page, const PageSettings& pageSettings);

}  // namespace dirlume
