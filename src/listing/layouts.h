// The listing layouts the program reads, their names as the command line
// and the site file spell them, the reader of each, and the choice of one
// for a listing whose layout is not named.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/listing_dates.h"
#include "listing/listing_events.h"
#include "listing/listing_lines.h"
#include "listing/reading_rules.h"
#include "system/byte_stream.h"

namespace dirlume {

enum class ListingLayout {
  pcboard,          // name, size, date and description in fixed columns; "|" lines under a file
  nameSizeDate,     // name, size and date parted by blanks at any columns; indented lines under a file
  filesBbs,         // FILES.BBS: name and description; lines under a file begin with a blank, "|" or "+"
  synchronetJson,   // a JSON array of files as BBS software exports it
};

// The name that asks for the layout to be found from the listing itself.
inline constexpr std::string_view automaticLayoutName = "auto";

// The name of a layout; and the layout of a name, nothing for none.
std::string_view nameOf(ListingLayout layout);
std::optional<ListingLayout> listingLayoutNamed(std::string_view name);
// Every layout's name in the order of the table.
std::vector<std::string> listingLayoutNames();

// The reader that turns a listing of `layout` into `events`.
std::unique_ptr<ListingLines> layoutReader(ListingLayout layout, ListingEvents& events, const ReadingRules& rules);

// How much of a listing the choice of its layout reads.
inline constexpr std::size_t layoutSampleSize = 64 * 1024;

// The start of a listing read ahead: `sample` holds its first bytes (at
// most layoutSampleSize, all of it when `whole`), and `source` gives them
// again, then the rest.
struct SampledListing {
  std::unique_ptr<ByteSource> source;
  std::string sample;
  bool whole = false;
};
SampledListing sampleListing(std::unique_ptr<ByteSource> source);

// The layout whose reader reads the most file lines from the sample, its
// first `headerLines` lines left out; the first in the table on a tie. The
// sample is read once, every line told to each layout's reader.
ListingLayout detectLayout(const SampledListing& listing, float headerLines, const ReadingRules& rules);

// How a listing is read: its layout and rules, each as asked for or, where
// nothing is asked, found from the listing's start.
struct ReadingWish {
  std::optional<ListingLayout> layout;    // nothing: the layout that reads the most
  std::optional<DateOrder> dateOrder;     // nothing: the order the dates show
  ContinuationRule continuation = {};
  Charset charset = Charset::cp437;
};
struct Reading {
  ListingLayout layout = ListingLayout::pcboard;
  ReadingRules rules;
  bool layoutFound = false;  // found from the listing, not asked for
};
// Reads the start of `source` ahead when something is to be found, and then
// leaves in `source` what gives the whole listing again.
Reading chooseReading(const ReadingWish& wish, std::unique_ptr<ByteSource>& source, float headerLines);

}  // namespace dirlume
