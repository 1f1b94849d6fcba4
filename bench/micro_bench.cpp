// Micro-benchmarks of the listing conversion on a generated listing held in
// memory: the split of one line into its fields, and the whole conversion
// from listing bytes to output bytes in each format, by the path `convert`
// takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/classic/listing_entry.h"
#include "listing/listing_reader.h"
#include "render/outputs.h"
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

// The whole conversion as `convert` does it, less the files: the layout
// chosen as the settings ask (found from the listing for modern and json),
// the listing read once into the output, and the summary counted where the
// output shows it (the classic page alone does not, and `convert` reads it
// by its own rules only).
void BM_Convert(benchmark::State& state) {
  const auto format = static_cast<dirlume::OutputFormat>(state.range(0));
  const std::string listing = makeListing(static_cast<std::size_t>(state.range(1)));
  dirlume::PageSettings settings;
  settings.fileLinkPrefix = "files/";
  settings.headerLinesToSkip = ListingGenerator::headerLineCount;
  settings.format = format;
  if (format != dirlume::OutputFormat::classic) settings.layout = std::nullopt;
  const dirlume::CalendarDate today{1996, 6, 1};

  std::size_t outputBytes = 0;
  for (auto _ : state) {
    outputBytes = 0;
    std::unique_ptr<dirlume::ByteSource> source = std::make_unique<dirlume::ByteView>(listing);
    const dirlume::Reading reading =
        dirlume::chooseReading(dirlume::readingWishOf(settings), source, settings.headerLinesToSkip);
    dirlume::ListingReader reader(std::move(source));
    dirlume::OutputWriter file(std::make_unique<CountingSink>(outputBytes));
    const std::unique_ptr<dirlume::ListingOutput> output = dirlume::listingOutput(format, file, settings, today);
    output->start();
    dirlume::ListingOutput* const outputs[] = {output.get()};
    const dirlume::SummaryUse use =
        format == dirlume::OutputFormat::classic ? dirlume::SummaryUse::unused : dirlume::SummaryUse::counted;
    const dirlume::ListingSummary summary =
        dirlume::readIntoOutputs(settings, reading, reader, outputs, nullptr, nullptr, use);
    output->finish(summary);
    file.close();
  }
  if (outputBytes <= listing.size() / 2) state.SkipWithError("the output came out too small for the listing");
  state.SetLabel(std::string(dirlume::nameOf(format)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * listing.size()));
  state.counters["output_bytes"] = static_cast<double>(outputBytes);
}
BENCHMARK(BM_Convert)
    ->ArgsProduct({{static_cast<int>(dirlume::OutputFormat::classic), static_cast<int>(dirlume::OutputFormat::modern),
                    static_cast<int>(dirlume::OutputFormat::json)},
                   {1 << 20, 16 << 20}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
