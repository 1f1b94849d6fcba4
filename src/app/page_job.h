// One page from start to end: the page file created, the listing opened and
// converted, the page committed in place of an earlier one. The form, the
// command line and the whole-board build all write their pages through it.
#pragma once

#include <string_view>

#include "render/file_records.h"
#include "files/file_system.h"
#include "listing/listing_summary.h"
#include "render/page_settings.h"

namespace dirlume {

// Writes the page of `settings`, dated by `dateText` ("MM-DD-YYYY"), and
// gives the summary of its listing. The page file is created first and
// holds the page head before the listing is opened; it replaces an earlier
// one only once complete. A failure raises its RunError, about the file or
// setting it concerns where that is known: the page or listing name, or
// "title" for a caption too long.
// The files of the listing, by the PCBoard rules whatever the format, are
// counted into the summary and, when `listener` is given, told to it as
// records.
ListingSummary writePage(const PageSettings& settings, FileSystem& files, std::string_view dateText,
                         FileListener* listener = nullptr);

}  // namespace dirlume
