// The outputs of one listing from start to end: their files created, the
// listing opened and read once into all of them, each file committed in
// place of an earlier one. The form, the command line and the whole-board
// build all write through it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "listing/reading_report.h"
#include "listing/listing_summary.h"
#include "render/file_records.h"
#include "render/output_format.h"
#include "render/outputs.h"
#include "render/page_settings.h"

namespace dirlume {

// An output to write: its format and its file.
struct OutputFile {
  OutputFormat format;
  std::string name;
};

// Writes the outputs of `settings`' listing, dated by `today`, and gives
// the summary of its files. `outputs.front()` is the main output (a page,
// or a list alone); any others are lists beside it, created before it and
// committed after it, so that a list in place always goes with its page. Every file is created, and holds its start,
// before the listing is opened; each replaces an earlier one only once
// complete. A failure raises its RunError, about the file or setting it
// concerns where that is known: an output or the listing, or "title" for a
// caption too long. `records`, when given, is told of every file.
// `report`, when given, gets what the reading found. The summary is empty
// when `use` says it is unused. `whenRead`, when given, is called once the
// whole listing has been read, or its reading failed, and before any output
// is committed, with what the listing was when it was opened; what it
// raises leaves every earlier output file as it was, and goes in place of
// the failure.
using ListingRead = std::function<void(const std::optional<FileStamp>& opened)>;
ListingSummary writeOutputs(const PageSettings& settings, FileSystem& files, const CalendarDate& today,
                            const std::vector<OutputFile>& outputs, FileListener* records = nullptr,
                            ReadingReport* report = nullptr, SummaryUse use = SummaryUse::counted,
                            const ListingRead& whenRead = {});

// The one output of `settings`: its format into its output file.
ListingSummary writePage(const PageSettings& settings, FileSystem& files, const CalendarDate& today,
                         SummaryUse use = SummaryUse::counted);

}  // namespace dirlume
