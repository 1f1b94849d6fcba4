// The one place that maps an output format to its renderer: the output of a
// listing in each format, and a board's index and new-files pages in each
// page format. `convert`, `build` and the form all go through it.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "listing/layouts.h"
#include "listing/listing_reader.h"
#include "listing/reading_report.h"
#include "listing/listing_summary.h"
#include "render/board_pages.h"
#include "render/file_records.h"
#include "render/link_case.h"
#include "render/listing_output.h"
#include "render/output_format.h"
#include "render/page_settings.h"
#include "system/output_writer.h"

namespace dirlume {

// The output of a listing in `format`, written into `file`; dated by
// `today`, the day of the run, where it shows a date.
std::unique_ptr<ListingOutput> listingOutput(OutputFormat format, OutputWriter& file, const PageSettings& settings,
                                             const CalendarDate& today);

// Whether anything looks at the summary of the listing's files: a classic
// page alone, as the form and `convert` write it, does not (the modern page
// and the JSON list end with it), and is then read by its own rules only.
enum class SummaryUse { counted, unused };

// Reads the listing once, as `reading` says, into every output (started
// already; not finished) and, when given, tells `records` of every file
// too. Gives the summary of its files (empty when `use` is unused), and
// counts what was read into `report` when given.
ListingSummary readIntoOutputs(const PageSettings& settings, const Reading& reading, ListingReader& listing,
                               std::span<ListingOutput* const> outputs, FileListener* records = nullptr,
                               ReadingReport* report = nullptr, SummaryUse use = SummaryUse::counted);

// The board's pages in the page format `format`.
void writeIndexPage(OutputFormat format, OutputWriter& page, const IndexSettings& index,
                    const std::vector<IndexRow>& rows, const CalendarDate& today,
                    const std::optional<NewFilesNote>& newFiles);
void writeNewFilesPage(OutputFormat format, OutputWriter& page, const IndexSettings& settings,
                       const std::vector<NewFile>& files, int days, std::string_view backTarget,
                       std::string_view backText, const CalendarDate& today);

// The link case the lists beside a page in `format` use: the classic page
// lower-cases every name, so its lists link as it does.
LinkCase linkCaseBeside(OutputFormat format, LinkCase asked);

}  // namespace dirlume
