// What the pages of a whole board are made from, in every page format: the
// index page with one row per file area, and the new-files page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/listing_summary.h"
#include "render/board_links.h"
#include "render/board_search.h"
#include "render/new_files.h"
#include "render/page_defaults.h"

namespace dirlume {

// The index page of a board: one row per file area.
struct IndexSettings {
  std::string title;
  std::string backgroundImage;
  std::string borderWidth;                // defaultBorderWidth when empty
  std::string language{defaultLanguage};  // the modern index page's lang
  BoardLinks board = {};                  // the modern pages' feed and footer line
  BoardSearch search = {};                // the modern pages' links to the board's search
};

// The line of the index that leads to the new-files page.
struct NewFilesNote {
  std::string page;  // the address of the new-files page, relative to the index (pageAddress)
  std::int64_t count = 0;
  int days = 0;
};

struct IndexRow {
  std::string title;
  std::string page;  // the address of the area's page, relative to the index (pageAddress); empty while there is none
  std::string description;
  std::optional<ListingSummary> summary;  // empty when the area has never been converted
};

}  // namespace dirlume
