// Micro-benchmarks of the listing conversion on a generated listing held in
// memory: the split of one line into its fields, and the whole conversion
// from listing bytes to page bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/classic/classic_page.h"
#include "render/classic/listing_entry.h"
#include "listing/listing_reader.h"
#include "render/page_settings.h"
#include "system/byte_view.h"
#include "system/output_writer.h"
#include "system/byte_stream.h"
#include "listing_generator.h"

namespace {

using dirlume::bench::ListingGenerator;

std::string makeListing(std::size_t targetBytes) {
  ListingGenerator generator;
  std::string listing;
  generator.appendHeader(listing);
  while (listing.size() < targetBytes) generator.appendEntry(listing);
  return listing;
}

// The lines after the header, without their CR LF.
std::vector<std::string_view> bodyLines(std::string_view listing) {
  std::vector<std::string_view> lines;
  for (std::size_t end = listing.find("\r\n"); end != std::string_view::npos; end = listing.find("\r\n")) {
    lines.push_back(listing.substr(0, end));
    listing.remove_prefix(end + 2);
  }
  lines.erase(lines.begin(), lines.begin() + ListingGenerator::headerLineCount);
  return lines;
}

// Keeps only the number of bytes written, so memory stays flat however large
// the page grows.
class CountingSink : public dirlume::ByteSink {
 public:
  explicit CountingSink(std::size_t& count) : count_(count) {}

  void write(const char* data, std::size_t size) override {
    benchmark::DoNotOptimize(data);
    count_ += size;
  }
  void commit() override {}

 private:
  std::size_t& count_;
};

void BM_SplitListingLine(benchmark::State& state) {
  const std::string listing = makeListing(1 << 20);
  const std::vector<std::string_view> lines = bodyLines(listing);
  std::size_t lineBytes = 0;
  for (std::string_view line : lines) lineBytes += line.size();

  std::string line;
  for (auto _ : state) {
    for (std::string_view text : lines) {
      line.assign(text);
      dirlume::ListingEntry entry = dirlume::splitListingLine(line);
      benchmark::DoNotOptimize(entry);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lineBytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}
BENCHMARK(BM_SplitListingLine);

void BM_ConvertListing(benchmark::State& state) {
  const std::string listing = makeListing(static_cast<std::size_t>(state.range(0)));
  dirlume::PageSettings answers;
  answers.fileLinkPrefix = "files/";
  answers.headerLinesToSkip = ListingGenerator::headerLineCount;

  std::size_t pageBytes = 0;
  for (auto _ : state) {
    pageBytes = 0;
    dirlume::ListingReader reader(std::make_unique<dirlume::ByteView>(listing));
    dirlume::OutputWriter page(std::make_unique<CountingSink>(pageBytes));
    dirlume::convertListing(answers, reader, page);
    page.close();
  }
  if (pageBytes <= listing.size()) state.SkipWithError("the page came out no larger than the listing");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * listing.size()));
  state.counters["page_bytes"] = static_cast<double>(pageBytes);
}
BENCHMARK(BM_ConvertListing)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
