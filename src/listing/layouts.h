// The listing layouts the program reads, their names as the command line
// and the site file will spell them, and the reader of each.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "listing/listing_events.h"
#include "listing/listing_lines.h"

namespace dirlume {

enum class ListingLayout {
  pcboard,  // name, size, date and description in fixed columns; "|" lines under a file
};

// The name of a layout; and the layout of a name, nothing for none.
std::string_view nameOf(ListingLayout layout);
std::optional<ListingLayout> listingLayoutNamed(std::string_view name);

// The reader that turns a listing of `layout` into `events`.
std::unique_ptr<ListingLines> layoutReader(ListingLayout layout, ListingEvents& events);

}  // namespace dirlume
