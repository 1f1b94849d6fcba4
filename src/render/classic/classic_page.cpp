#include "render/classic/classic_page.h"

#include <string>

#include "render/classic/listing_entry.h"
#include "render/classic/page_template.h"

namespace dirlume {
namespace {

// The rows, from the lines: the header lines are left out.
class ClassicRows final : public ListingLines {
 public:
  ClassicRows(const PageSettings& settings, OutputWriter& page) : settings_(settings), page_(page) {}

  void headerLine(std::string_view) override {}
  void headerEnd() override {}
  void bodyLine(std::string_view line) override {
    // The rules change the line (the brackets, the case of the name), and
    // other readers of the same line see it as listed.
    line_.assign(line);
    const ListingEntry entry = splitListingLine(line_);
    if (entry.name.empty()) {
      writeContinuation(page_, entry.description);
    } else {
      writeFileRow(page_, settings_.fileLinkPrefix, entry);
    }
  }
  void end() override {}

 private:
  const PageSettings& settings_;
  OutputWriter& page_;
  std::string line_;  // the line being cut, kept for its room
};

class ClassicPage final : public ListingOutput {
 public:
  ClassicPage(OutputWriter& page, const PageSettings& settings, const CalendarDate& today)
      : page_(page), settings_(settings), today_(today), rows_(settings, page) {}

  void start() override { writePageStart(page_, settings_, today_); }
  ListingLines* lines() override { return &rows_; }
  void finish(const ListingSummary&) override { writePageEnd(page_, settings_); }

 private:
  OutputWriter& page_;
  const PageSettings& settings_;
  CalendarDate today_;
  ClassicRows rows_;
};

}  // namespace

std::unique_ptr<ListingOutput> classicPage(OutputWriter& page, const PageSettings& settings,
                                           const CalendarDate& today) {
  return std::make_unique<ClassicPage>(page, settings, today);
}

void convertListing(const PageSettings& settings, ListingReader& listing, OutputWriter& page) {
  ClassicRows rows(settings, page);
  readListingLines(listing, settings.headerLinesToSkip, rows);
}

}  // namespace dirlume
