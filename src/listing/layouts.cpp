#include "listing/layouts.h"

#include "listing/pcboard_reader.h"

namespace dirlume {
namespace {

struct Layout {
  ListingLayout layout;
  std::string_view name;
  std::unique_ptr<ListingLines> (*reader)(ListingEvents& events);
};

template <class Reader>
std::unique_ptr<ListingLines> make(ListingEvents& events) {
  return std::make_unique<Reader>(events);
}

// One row per layout.
constexpr Layout layouts[] = {
    {ListingLayout::pcboard, "pcboard", make<PcboardReader>},
};

const Layout& rowOf(ListingLayout layout) {
  for (const Layout& row : layouts) {
    if (row.layout == layout) return row;
  }
  return layouts[0];
}

}  // namespace

std::string_view nameOf(ListingLayout layout) { return rowOf(layout).name; }

std::optional<ListingLayout> listingLayoutNamed(std::string_view name) {
  for (const Layout& row : layouts) {
    if (row.name == name) return row.layout;
  }
  return std::nullopt;
}

std::unique_ptr<ListingLines> layoutReader(ListingLayout layout, ListingEvents& events) {
  return rowOf(layout).reader(events);
}

}  // namespace dirlume
