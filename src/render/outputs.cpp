/*
 * Keeps one table that ties each output format to its name and its writers, and drives a single
 * reading of a listing into several outputs at once. Names, page checks, choices and dispatch all
 * come from walking the table's rows. readIntoOutputs first gathers what each output wants to be
 * told, then has a layout reader turn the lines into events, by way of the disk match when the
 * settings have a disk. A board page asked for in a format without page writers goes to the
 * table's first row.
 */
#include "render/outputs.h"

#include "listing/layouts.h"
#include "render/disk_match.h"
#include "render/classic/classic_index.h"
#include "render/classic/classic_new_files.h"
#include "render/classic/classic_page.h"
#include "render/json/json_list.h"
#include "render/modern/modern_index.h"
#include "render/modern/modern_new_files.h"
#include "render/modern/modern_page.h"
#include "text/choices.h"

namespace dirlume {
namespace {

using ListingRenderer = std::unique_ptr<ListingOutput> (*)(OutputWriter&, const PageSettings&, const CalendarDate&);
using IndexRenderer = void (*)(OutputWriter&, const IndexSettings&, const std::vector<IndexRow>&, const CalendarDate&,
                               const std::optional<NewFilesNote>&);
using NewFilesRenderer = void (*)(OutputWriter&, const IndexSettings&, const std::vector<NewFile>&, int,
                                  std::string_view, std::string_view, const CalendarDate&);

// The two page writers, index and newFiles, are set together or both null: the code tests index
// alone to tell a page format, then calls either one. The listing writer is called without a test,
// so a row cannot leave it out.
struct Renderer {
  OutputFormat format;
  std::string_view name;
  ListingRenderer listing;
  // A page format's board pages; none for an output that is no page.
  IndexRenderer index;
  NewFilesRenderer newFiles;
  bool lowerCasesLinks;  // whatever link case is asked for
  bool named = true;     // chosen by its name on the command line; false for a build's own
};

// Drops the date, which jsonList does not take, so that the JSON list fits the table's
// ListingRenderer signature.
std::unique_ptr<ListingOutput> jsonListing(OutputWriter& file, const PageSettings& settings, const CalendarDate&) {
  return jsonList(file, settings);
}

// One row per output.
constexpr Renderer renderers[] = {
    {OutputFormat::classic, "classic", classicPage, writeClassicIndexPage, writeClassicNewFilesPage, true},
    {OutputFormat::modern, "modern", modernPage, writeModernIndexPage, writeModernNewFilesPage, false},
    {OutputFormat::json, "json", jsonListing, nullptr, nullptr, false},
};

// Rows are matched by their format, not by position, so the table need not follow the enum's
// order. The first row also answers for a value that has no row.
const Renderer& rendererOf(OutputFormat format) {
  for (const Renderer& row : renderers) {
    if (row.format == format) return row;
  }
  return renderers[0];
}

// Gives a row whose page writers can be called. The JSON row has none, so json gets the first row,
// which must therefore be a page format.
const Renderer& pageRendererOf(OutputFormat format) {
  const Renderer& renderer = rendererOf(format);
  return renderer.index != nullptr ? renderer : renderers[0];
}

}  // namespace

std::string_view nameOf(OutputFormat format) { return rendererOf(format).name; }

bool isPageFormat(OutputFormat format) { return rendererOf(format).index != nullptr; }

// The match is exact, case included: "modern" is found, "Modern" is not.
std::optional<OutputFormat> outputFormatNamed(std::string_view name) {
  for (const Renderer& row : renderers) {
    if (row.named && row.name == name) return row.format;
  }
  return std::nullopt;
}

// "json" passes the first lookup but has no index writer, so it gives nothing here.
std::optional<OutputFormat> pageFormatNamed(std::string_view name) {
  const std::optional<OutputFormat> format = outputFormatNamed(name);
  return format && isPageFormat(*format) ? format : std::nullopt;
}

std::vector<std::string> outputFormatNames() {
  std::vector<std::string> names;
  for (const Renderer& row : renderers) {
    if (row.named) names.emplace_back(row.name);
  }
  return names;
}

std::vector<std::string> pageFormatNames() {
  std::vector<std::string> names;
  for (const Renderer& row : renderers) {
    if (row.index != nullptr) names.emplace_back(row.name);
  }
  return names;
}

std::string pageFormatChoices() { return quotedChoices(pageFormatNames()); }

std::unique_ptr<ListingOutput> listingOutput(OutputFormat format, OutputWriter& file, const PageSettings& settings,
                                             const CalendarDate& today) {
  return rendererOf(format).listing(file, settings, today);
}

ListingSummary readIntoOutputs(const PageSettings& settings, const Reading& reading, ListingReader& listing,
                               std::span<ListingOutput* const> outputs, FileListener* records,
                               ReadingReport* report, SummaryUse use) {
  ListingSummary summary;
  EventFanOut events;
  if (use == SummaryUse::counted) events.countInto(summary);
  // Declared outside the block below so that the counter lives through the whole reading, while
  // events passes things on to it.
  std::optional<ReadingCount> reportCount;
  if (report != nullptr) {
    report->layout = reading.layout;
    report->layoutFound = reading.layoutFound;
    events.add(reportCount.emplace(*report));
  }
  FileFanOut files;
  ListingLines* ownLines = nullptr;
  for (ListingOutput* output : outputs) {
    // An output may want events, records, raw lines or several of these; a null answer means it is
    // not told of that kind.
    if (ListingEvents* wanted = output->events()) {
      events.add(*wanted);
    }
    if (FileListener* wanted = output->records()) files.add(*wanted);
    // One page at most reads the lines by rules of its own.
    if (ListingLines* wanted = output->lines()) ownLines = wanted;
  }
  if (records != nullptr) files.add(*records);
  // An output that links to a page's rows takes their ids from a page told
  // of each file before it; the records, made last, from the last such page.
  const std::string* rowId = nullptr;
  // Looks backwards, so the nearest earlier page that shares its ids wins: for output 2 the tries
  // are 1, then 0, and output 0 has none to try. The test uses the value before the decrement, so
  // the unsigned index is never used after wrapping.
  for (std::size_t at = 0; at < outputs.size(); ++at) {
    if (outputs[at]->events() == nullptr || !outputs[at]->linksToRows()) continue;
    for (std::size_t before = at; before-- > 0;) {
      if (outputs[before]->events() == nullptr) continue;
      if (const std::string* ids = outputs[before]->shareRowIds()) {
        outputs[at]->takeRowIds(*ids);
        break;
      }
    }
  }
  // Goes from the last output back and stops at the first ids found. When nothing listens for
  // records the search is not made and rowId stays null.
  for (auto output = outputs.rbegin(); !files.empty() && rowId == nullptr && output != outputs.rend(); ++output) {
    if ((*output)->events() != nullptr) rowId = (*output)->shareRowIds();
  }
  FileRecordMaker recordMaker(settings, files, rowId);
  if (!files.empty()) events.add(recordMaker);

  // With no listener for events no layout reader is needed: the page takes the lines by its own
  // rules, and the summary goes back as it was made.
  if (ownLines != nullptr && events.empty()) {
    readListingLines(listing, settings.headerLinesToSkip, *ownLines);
    return summary;
  }
  // Takes the caller's report's place when none was given, since DiskMatch is handed a report
  // either way.
  ReadingReport diskReport;
  std::optional<DiskMatch> disk;
  if (settings.disk) disk.emplace(*settings.disk, events, report != nullptr ? *report : diskReport);
  // With a disk the reader tells the match, which was given events to pass on to; without one it
  // tells events directly.
  ListingEvents& told = disk ? static_cast<ListingEvents&>(*disk) : events;
  const std::unique_ptr<ListingLines> reader = layoutReader(reading.layout, told, reading.rules);
  // The listing is read only once, so the layout reader and a page with rules of its own are given
  // the same lines side by side.
  if (ownLines != nullptr) {
    EveryLines both{reader.get(), ownLines};
    readListingLines(listing, settings.headerLinesToSkip, both);
  } else {
    readListingLines(listing, settings.headerLinesToSkip, *reader);
  }
  // Has to wait for the last line, and to come before the return, while the events it was given
  // still exist.
  if (disk) disk->finish();
  return summary;
}

void writeIndexPage(OutputFormat format, OutputWriter& page, const IndexSettings& index,
                    const std::vector<IndexRow>& rows, const CalendarDate& today,
                    const std::optional<NewFilesNote>& newFiles) {
  // Uses pageRendererOf because the plain row of a format may hold a null index writer, as the
  // JSON one does.
  pageRendererOf(format).index(page, index, rows, today, newFiles);
}

void writeNewFilesPage(OutputFormat format, OutputWriter& page, const IndexSettings& settings,
                       const std::vector<NewFile>& files, int days, std::string_view backTarget,
                       std::string_view backText, const CalendarDate& today) {
  pageRendererOf(format).newFiles(page, settings, files, days, backTarget, backText, today);
}

// For classic the answer is lower whatever was asked; for modern and json `asked` comes back
// unchanged.
LinkCase linkCaseBeside(OutputFormat format, LinkCase asked) {
  return rendererOf(format).lowerCasesLinks ? LinkCase::lower : asked;
}

}  // namespace dirlume
