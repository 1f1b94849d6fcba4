#include "render/modern/modern_page.h"

#include <string>

#include "listing/layouts.h"
#include "render/html_text.h"
#include "render/link_address.h"
#include "render/modern/modern_cells.h"
#include "render/modern/modern_shell.h"
#include "render/pcboard_text.h"

namespace dirlume {
namespace {

constexpr std::string_view tableHead =
    "<table id=\"files\">";
constexpr std::string_view columnHeads =
    "<thead><tr>"
    "<th scope=\"col\" class=\"name\" data-sort=\"text\">File</th>"
    "<th scope=\"col\" class=\"size\" data-sort=\"number\">Size</th>"
    "<th scope=\"col\" class=\"date\" data-sort=\"date\">Date</th>"
    "<th scope=\"col\" class=\"desc\" data-sort=\"text\">Description</th>"
    "</tr></thead><tbody>";

// The banner: a region named for what it is, focusable so that the keyboard
// can scroll a line wider than the view.
constexpr std::string_view bannerStart = "<pre class=\"banner\" tabindex=\"0\" role=\"region\" aria-label=\"Banner\">";

// Writes the page's part of the listing from its events.
class ModernRows final : public ListingEvents {
 public:
  ModernRows(const PageSettings& settings, const CalendarDate& today, OutputWriter& page)
      : settings_(settings),
        today_(today),
        page_(page),
        text_(page, settings.charset),
        linkStart_("<a href=\"" + linkPrefixMarkup(settings.fileLinkPrefix)) {}

  // The banner is opened by the first header line that shows something;
  // blank lines before it are left out, and those after the last such line
  // too, so that the box holds no empty rows at its edges.
  void bannerLine(std::string_view line) override {
    if (!showsText(line, true)) {
      text_.followBanner(line);
      if (bannerOpen_) ++pendingBreaks_;
      return;
    }
    if (!bannerOpen_) {
      page_.writeText(bannerStart);
      bannerOpen_ = true;
    }
    for (; pendingBreaks_ > 0; --pendingBreaks_) page_.writeText("\n");
    text_.writeBanner(line);
    pendingBreaks_ = 1;
  }

  void bannerEnd() override {
    if (bannerOpen_) {
      text_.endCell();
      page_.writeText("</pre>\n");
    }
    page_.writeText(modernFilterField);
    page_.writeText(tableHead);
    writeModernCaption(page_, settings_.pageTitle, today_);
    page_.writeText(columnHeads);
  }

  void fileStart(const ListedFile& file) override {
    const bool linked = !file.offline && !file.name.empty();
    sections_.fileStart();
    page_.writeText(file.offline ? "<tr class=\"offline\"><td class=\"name\">" : "<tr><td class=\"name\">");
    if (linked) {
      page_.writeText(linkStart_);
      writeLinkName(page_, file.name, settings_.linkCase, settings_.charset);
      page_.writeText("\">");
    }
    writeListingHtml(page_, file.name, settings_.charset);
    if (linked) page_.writeText("</a>");
    page_.writeText("</td>");
    writeSizeCell(page_, file.bytes, {file.size, settings_.charset});
    writeDateCell(page_, file.listed, {file.date, settings_.charset});
    page_.writeText(descriptionCellStart);
    description_ = DescriptionLines{};
    description_.lineStart(page_);
    text_.write(file.description);
  }

  void descriptionLine(std::string_view text) override {
    description_.lineStart(page_);
    text_.write(text);
  }

  void fileEnd() override {
    text_.endCell();
    page_.writeText("</td></tr>");
  }

  // A line of nothing but blanks and codes is no heading: it is left out.
  void heading(std::string_view line) override {
    if (!showsText(line, false)) return;
    sections_.headingStart(page_);
    page_.writeText("<tr class=\"heading\"><th colspan=\"4\" scope=\"rowgroup\">");
    text_.write(line);
    text_.endCell();
    page_.writeText("</th></tr>");
  }

  void tableEnd() { page_.writeText("</tbody></table>\n"); }

 private:
  const PageSettings& settings_;
  CalendarDate today_;
  OutputWriter& page_;
  PcboardText text_;
  ModernSections sections_;
  DescriptionLines description_;  // of the open file's row
  const std::string linkStart_;  // every file link up to its name: the same for every row
  bool bannerOpen_ = false;
  int pendingBreaks_ = 0;  // line ends owed to the banner before its next line that shows something
};

class ModernPage final : public ListingOutput {
 public:
  ModernPage(OutputWriter& page, const PageSettings& settings, const CalendarDate& today)
      : page_(page), settings_(settings), today_(today), rows_(settings, today, page) {}

  void start() override {
    checkModernTitle(settings_.pageTitle, today_);
    writeModernHead(page_, settings_.language, settings_.pageTitle);
  }
  ListingEvents* events() override { return &rows_; }
  void finish(const ListingSummary&) override {
    rows_.tableEnd();
    writeModernBackLink(page_, settings_.backLinkText, settings_.backLinkTarget);
    writeModernEnd(page_);
  }

 private:
  OutputWriter& page_;
  const PageSettings& settings_;
  CalendarDate today_;
  ModernRows rows_;
};

}  // namespace

std::unique_ptr<ListingOutput> modernPage(OutputWriter& page, const PageSettings& settings,
                                          const CalendarDate& today) {
  return std::make_unique<ModernPage>(page, settings, today);
}

void convertModernListing(const PageSettings& settings, const CalendarDate& today, ListingReader& listing,
                          OutputWriter& page) {
  ModernRows rows(settings, today, page);
  const ReadingRules rules{settings.dateOrder.value_or(DateOrder::mdy)};
  const std::unique_ptr<ListingLines> reader =
      layoutReader(settings.layout.value_or(ListingLayout::pcboard), rows, rules);
  readListingLines(listing, settings.headerLinesToSkip, *reader);
  rows.tableEnd();
}

}  // namespace dirlume
