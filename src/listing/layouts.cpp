#include "listing/layouts.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cstring>
#include <utility>
#include <vector>

#include "errors/run_error.h"
#include "listing/listing_reader.h"
#include "listing/files_bbs_reader.h"
#include "listing/name_size_date_reader.h"
#include "listing/pcboard_reader.h"
#include "listing/synchronet_json_reader.h"
#include "system/byte_view.h"

namespace dirlume {
namespace {

using MakeReader = std::unique_ptr<ListingLines> (*)(ListingEvents& events, const ReadingRules& rules);

struct Layout {
  ListingLayout layout;
  std::string_view name;
  MakeReader reader;
  // The reader of a sample that the sample's end cuts short, where that
  // differs: a JSON list is read only whole, but its start is told by the
  // objects before the cut.
  MakeReader cutSampleReader = nullptr;
};

template <class Reader>
std::unique_ptr<ListingLines> make(ListingEvents& events, const ReadingRules& rules) {
  return std::make_unique<Reader>(events, rules);
}

std::unique_ptr<ListingLines> jsonListStart(ListingEvents& events, const ReadingRules& rules) {
  return std::make_unique<SynchronetJsonReader>(events, rules, JsonListEnd::mayBeCut);
}

// One row per layout.
constexpr Layout layouts[] = {
    {ListingLayout::pcboard, "pcboard", make<PcboardReader>},
    {ListingLayout::nameSizeDate, "name-size-date", make<NameSizeDateReader>},
    {ListingLayout::filesBbs, "files-bbs", make<FilesBbsReader>},
    {ListingLayout::synchronetJson, "synchronet-json", make<SynchronetJsonReader>, jsonListStart},
};

const Layout& rowOf(ListingLayout layout) {
  for (const Layout& row : layouts) {
    if (row.layout == layout) return row;
  }
  return layouts[0];
}

// The sample again, then the rest of the listing.
class SampleThenRest final : public ByteSource {
 public:
  SampleThenRest(std::string sample, std::unique_ptr<ByteSource> rest)
      : sample_(std::move(sample)), rest_(std::move(rest)) {}
  std::size_t read(char* buffer, std::size_t size) override {
    if (given_ < sample_.size()) {
      const std::size_t count = std::min(size, sample_.size() - given_);
      std::memcpy(buffer, sample_.data() + given_, count);
      given_ += count;
      return count;
    }
    return rest_->read(buffer, size);
  }

 private:
  std::string sample_;
  std::size_t given_ = 0;
  std::unique_ptr<ByteSource> rest_;
};

// Counts the files a reader reads whose names look like the names of files
// (a name, a dot and an ending), so that prose, which a layout of names and
// descriptions alone would read as files, counts for none.
class FileCount final : public ListingEvents {
 public:
  void fileStart(const ListedFile& file) override {
    const std::size_t dot = file.name.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && dot + 1 < file.name.size()) ++files;
  }
  std::int64_t files = 0;
};

constexpr std::size_t layoutCount = std::size(layouts);

}  // namespace

std::string_view nameOf(ListingLayout layout) { return rowOf(layout).name; }

std::optional<ListingLayout> listingLayoutNamed(std::string_view name) {
  for (const Layout& row : layouts) {
    if (row.name == name) return row.layout;
  }
  return std::nullopt;
}

std::vector<std::string> listingLayoutNames() {
  std::vector<std::string> names;
  for (const Layout& row : layouts) names.emplace_back(row.name);
  return names;
}

std::unique_ptr<ListingLines> layoutReader(ListingLayout layout, ListingEvents& events, const ReadingRules& rules) {
  return rowOf(layout).reader(events, rules);
}

SampledListing sampleListing(std::unique_ptr<ByteSource> source) {
  std::string sample(layoutSampleSize, '\0');
  std::size_t filled = 0;
  bool whole = false;
  while (filled < sample.size()) {
    const std::size_t count = source->read(sample.data() + filled, sample.size() - filled);
    if (count == 0) {
      whole = true;
      break;
    }
    filled += count;
  }
  sample.resize(filled);
  SampledListing sampled;
  sampled.sample = sample;
  sampled.whole = whole;
  sampled.source = std::make_unique<SampleThenRest>(std::move(sample), std::move(source));
  return sampled;
}

ListingLayout detectLayout(const SampledListing& listing, float headerLines, const ReadingRules& rules) {
  std::string_view sample = listing.sample;
  // A line cut off by the end of the sample is left out.
  if (!listing.whole) {
    const std::size_t lastEnd = sample.find_last_of("\r\n");
    sample = lastEnd == std::string_view::npos ? std::string_view{} : sample.substr(0, lastEnd + 1);
  }
  // The sample is read once, each of its lines told to every layout's
  // reader.
  std::array<FileCount, layoutCount> counts;
  std::array<std::unique_ptr<ListingLines>, layoutCount> readers;
  EveryLines every;
  for (std::size_t at = 0; at < layoutCount; ++at) {
    const Layout& row = layouts[at];
    const MakeReader make = !listing.whole && row.cutSampleReader ? row.cutSampleReader : row.reader;
    readers[at] = make(counts[at], rules);
    every.add(*readers[at]);
  }
  ListingReader lines(std::make_unique<ByteView>(sample));
  try {
    readListingLines(lines, headerLines, every);
  } catch (const RunError&) {
    // A sample shorter than the header, or a line too long: what was read
    // so far counts.
  }
  ListingLayout best = layouts[0].layout;
  std::int64_t bestFiles = -1;
  for (std::size_t at = 0; at < layoutCount; ++at) {
    if (counts[at].files > bestFiles) {
      best = layouts[at].layout;
      bestFiles = counts[at].files;
    }
  }
  return best;
}

Reading chooseReading(const ReadingWish& wish, std::unique_ptr<ByteSource>& source, float headerLines) {
  Reading reading;
  reading.rules.continuation = wish.continuation;
  reading.rules.charset = wish.charset;
  if (wish.layout && wish.dateOrder) {
    reading.layout = *wish.layout;
    reading.rules.dateOrder = *wish.dateOrder;
    return reading;
  }
  SampledListing sampled = sampleListing(std::move(source));
  reading.rules.dateOrder = wish.dateOrder ? *wish.dateOrder : detectDateOrder(sampled.sample);
  if (wish.layout) {
    reading.layout = *wish.layout;
  } else {
    reading.layout = detectLayout(sampled, headerLines, reading.rules);
    reading.layoutFound = true;
  }
  source = std::move(sampled.source);
  return reading;
}

}  // namespace dirlume
