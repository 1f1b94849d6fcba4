#include "app/listing_job.h"

#include <memory>
#include <utility>

#include "errors/run_error.h"
#include "listing/layouts.h"
#include "listing/listing_reader.h"
#include "render/outputs.h"
#include "render/page_settings.h"
#include "system/output_writer.h"

namespace dirlume {
namespace {

// What `open` gives; a failure to open is about the file `name`.
template <class Open>
auto opened(Open open, const std::string& name) {
  try {
    return open();
  } catch (const RunError& error) {
    throw error.about(name);
  }
}

struct OpenOutput {
  std::unique_ptr<OutputWriter> file;
  std::unique_ptr<ListingOutput> output;
};

}  // namespace

ListingSummary writeOutputs(const PageSettings& settings, FileSystem& files, const CalendarDate& today,
                            const std::vector<OutputFile>& outputs, FileListener* records, ReadingReport* report,
                            SummaryUse use, const ListingRead& whenRead) {
  std::vector<OpenOutput> open(outputs.size());
  auto create = [&](std::size_t at) {
    const OutputFile& wanted = outputs[at];
    open[at].file = std::make_unique<OutputWriter>(opened([&] { return files.createOutput(wanted.name); }, wanted.name));
    open[at].output = listingOutput(wanted.format, *open[at].file, settings, today);
    try {
      open[at].output->start();
    } catch (const RunError& error) {
      throw error.about("title");
    }
  };
  for (std::size_t at = 1; at < outputs.size(); ++at) create(at);
  if (!outputs.empty()) create(0);

  std::unique_ptr<ByteSource> source =
      opened([&] { return files.openListing(settings.sourceFile); }, settings.sourceFile);
  const std::optional<FileStamp> listingAsOpened = source->opened();
  std::vector<ListingOutput*> toldOutputs;
  for (const OpenOutput& output : open) toldOutputs.push_back(output.output.get());
  ListingSummary summary;
  try {
    const Reading reading =
        chooseReading(readingWishOf(settings), source, settings.headerLinesToSkip);
    ListingReader listing(std::move(source));
    summary = readIntoOutputs(settings, reading, listing, toldOutputs, records, report, use);
  } catch (const RunError& error) {
    // A listing cut short or changed while read may fail to be read: the
    // change is told first.
    if (whenRead) whenRead(listingAsOpened);
    // A failure of an output file names the file already; what is left is
    // the listing's: a line too long, or fewer lines than the header.
    throw error.about(settings.sourceFile);
  }
  if (whenRead) whenRead(listingAsOpened);
  for (OpenOutput& output : open) {
    output.output->finish(summary);
    // The numbered pages after an area's first are in place before it.
    output.output->writeMorePages([&](const std::string& name) {
      return std::make_unique<OutputWriter>(opened([&] { return files.createOutput(name); }, name));
    });
    output.file->close();
  }
  return summary;
}

ListingSummary writePage(const PageSettings& settings, FileSystem& files, const CalendarDate& today,
                         SummaryUse use) {
  return writeOutputs(settings, files, today, {{settings.format, settings.outputFile}}, nullptr, nullptr, use);
}

}  // namespace dirlume
