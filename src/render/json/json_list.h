// The JSON list of one listing's files, NAME.json: written beside a board's
// page in the same reading, or alone by `convert --format json`.
#pragma once

#include <memory>

#include "render/listing_output.h"
#include "render/page_settings.h"
#include "system/output_writer.h"

namespace dirlume {

// The list as an output: the area (settings.listName and listPage, with the
// title), one line per file, then the counts.
std::unique_ptr<ListingOutput> jsonList(OutputWriter& list, const PageSettings& settings);

}  // namespace dirlume
