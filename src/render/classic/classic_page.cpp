/*
 * Makes the classic page of a listing, either through a ListingOutput object or through three
 * functions called in the order writePageStart, convertListing, writePageEnd. Both ways feed the
 * listing's lines to ClassicRows, which decides whether a line counts as a row and leaves the
 * cutting and writing to ClassicRowWriter.
 */
#include "render/classic/classic_page.h"

#include <cstdint>
#include <string>

#include "errors/run_error.h"
#include "listing/listing_lines.h"
#include "render/classic/classic_markup.h"
#include "render/classic/classic_row.h"

namespace dirlume {
namespace {

// The rows, from the lines: the header lines are left out. The page ends
// at the listing's first Ctrl-Z: a header that runs past it is error 62,
// and no line after it is a row.
class ClassicRows final : public ListingLines {
 public:
  // Settings and page are kept as references and must outlive this object; the link prefix is
  // copied into the row writer.
  ClassicRows(const PageSettings& settings, OutputWriter& page)
      : settings_(settings), page_(page), rows_(settings.fileLinkPrefix) {}

  // The text is dropped and only the count kept, for the error in endMark: a mark after three of
  // five header lines reports 3 read.
  void headerLine(std::string_view) override { ++headerRead_; }
  void headerEnd() override { inBody_ = true; }
  void endMark() override {
    if (!inBody_) raiseHeaderPastEnd(headerRead_, settings_.headerLinesToSkip, true);
    ended_ = true;
  }
  // Lines may still arrive after the mark, and they are passed over here.
  void bodyLine(std::string_view line) override {
    if (!ended_) rows_.write(page_, line);
  }
  // Nothing is held back until the end: the rows are written as they come, and writePageEnd ends
  // the table.
  void end() override {}

 private:
  const PageSettings& settings_;
  OutputWriter& page_;
  ClassicRowWriter rows_;
  std::int64_t headerRead_ = 0;
  bool inBody_ = false;
  bool ended_ = false;  // the first Ctrl-Z has been passed
};

// The three calls build one page and must come in order: start, then the lines, then finish. The
// receiver that lines() hands out is a member, so it is valid only as long as this object.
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

void writePageStart(OutputWriter& page, const PageSettings& pageSettings, const CalendarDate& today) {
  writeHead(page, pageSettings.pageTitle, pageSettings.backgroundImage);
  writeTableStart(page, pageSettings.borderWidth, captionText(pageSettings.pageTitle, today));
  page.writeLine(
      "<TR><TD ALIGN=MIDDLE><B><I> FILE NAME </TD><TD ALIGN=MIDDLE><B><I> SIZE </TD>"
      "<TD ALIGN=MIDDLE><B><I> DATE </TD><TD ALIGN=MIDDLE><B><I> DESCRIPTION </TD></TR>");
  // With nothing between them the fragments make four empty cells, and this row is closed at once
  // because no continuation text belongs in it.
  page.writeText(RowMarkup::rowStart);
  page.writeText(RowMarkup::nameEnd);
  page.writeText(RowMarkup::sizeEnd);
  page.writeText(RowMarkup::dateEnd);
  page.writeLine(RowMarkup::rowEnd);
}

void convertListing(const PageSettings& settings, ListingReader& listing, OutputWriter& page) {
  ClassicRows rows(settings, page);
  readListingLines(listing, settings.headerLinesToSkip, rows);
}

void writePageEnd(OutputWriter& page, const PageSettings& pageSettings) {
  // The last listing row still has its description cell open here; in HTML the table's end closes
  // the cell and the row with it.
  page.writeText("</TABLE></CENTER>");
  writeBackLink(page, pageSettings.backLinkTarget, pageSettings.backLinkText);
  writeCreditFooter(page);
}

}  // namespace dirlume
