#include "render/modern/modern_page.h"

#include "render/file_records.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>

#include "render/html_text.h"
#include "render/link_address.h"
#include "render/modern/modern_shell.h"
#include "listing/pcboard_lines.h"
#include "render/pcboard_text.h"

namespace dirlume {
namespace {

// The digits of a size in bytes, written without a string.
struct Digits {
  std::array<char, 24> chars{};
  std::size_t size = 0;
  std::string_view text() const { return {chars.data(), size}; }
};

Digits digitsOf(std::int64_t value) {
  Digits digits;
  digits.size = static_cast<std::size_t>(std::to_chars(digits.chars.begin(), digits.chars.end(), value).ptr -
                                         digits.chars.begin());
  return digits;
}

constexpr std::string_view tableHead =
    "<table id=\"files\">\n";
constexpr std::string_view columnHeads =
    "<thead><tr>"
    "<th scope=\"col\" class=\"name\" data-sort=\"text\">File</th>"
    "<th scope=\"col\" class=\"size\" data-sort=\"number\">Size</th>"
    "<th scope=\"col\" class=\"date\" data-sort=\"date\">Date</th>"
    "<th scope=\"col\" class=\"desc\" data-sort=\"text\">Description</th>"
    "</tr></thead>\n<tbody>\n";

// Writes the page's part of the listing as readPcboardListing hands it on.
class ModernRows {
 public:
  ModernRows(const PageSettings& settings, std::string_view dateText, OutputWriter& page)
      : settings_(settings),
        dateText_(dateText),
        page_(page),
        text_(page),
        linkStart_("<a href=\"" + linkPrefixMarkup(settings.fileLinkPrefix)) {}

  // The banner is opened by the first header line that shows something;
  // blank lines before it are left out, and those after the last such line
  // too, so that the box holds no empty rows at its edges.
  void bannerLine(std::string_view line) {
    if (!showsText(line, true)) {
      text_.followBanner(line);
      if (bannerOpen_) ++pendingBreaks_;
      return;
    }
    if (!bannerOpen_) {
      page_.writeText("<pre class=\"banner\" tabindex=\"0\">");
      bannerOpen_ = true;
    }
    for (; pendingBreaks_ > 0; --pendingBreaks_) page_.writeText("\n");
    text_.writeBanner(line);
    pendingBreaks_ = 1;
  }

  void bannerEnd() {
    if (bannerOpen_) {
      text_.endCell();
      page_.writeText("</pre>\n");
    }
    page_.writeText(modernFilterField);
    page_.writeText(tableHead);
    writeModernCaption(page_, settings_.pageTitle, dateText_);
    page_.writeText(columnHeads);
  }

  void fileStart(const PcboardFile& file) {
    const bool linked = !file.offline() && !file.name.empty();
    blocks_.rowStart(page_);
    page_.writeText(file.offline() ? "<tr class=\"offline\"><td class=\"name\">" : "<tr><td class=\"name\">");
    if (linked) {
      page_.writeText(linkStart_);
      writeLinkName(page_, file.name, settings_.linkCase);
      page_.writeText("\">");
    }
    writeCp437Html(page_, file.name);
    if (linked) page_.writeText("</a>");
    writeSize(file.size);
    writeDate(file);
    page_.writeText("</td><td class=\"desc\">");
    text_.write(file.description);
  }

  void descriptionLine(std::string_view text) {
    page_.writeText("<br>");
    text_.write(text);
  }

  void fileEnd() {
    text_.endCell();
    page_.writeText("</td></tr>\n");
  }

  // A line of nothing but blanks and codes is no heading: it is left out.
  void heading(std::string_view line) {
    if (!showsText(line, false)) return;
    blocks_.rowStart(page_);
    page_.writeText("<tr class=\"heading\"><td colspan=\"4\">");
    text_.write(line);
    text_.endCell();
    page_.writeText("</td></tr>\n");
  }

  void tableEnd() { page_.writeText("</tbody>\n</table>\n"); }

 private:
  void writeSize(std::string_view size) {
    const std::optional<std::int64_t> bytes = listingSize(size);
    if (!bytes) {
      page_.writeText("</td><td class=\"size\">");
      writeCp437Html(page_, size);
      return;
    }
    page_.writeText("</td><td class=\"size\" data-bytes=\"");
    page_.writeText(digitsOf(*bytes).text());
    page_.writeText("\" title=\"");
    page_.writeText(exactSizeText(*bytes).text());
    page_.writeText("\">");
    page_.writeText(readableSizeText(*bytes).text());
  }

  void writeDate(const PcboardFile& file) {
    page_.writeText("</td><td class=\"date\">");
    if (!file.listed) {
      writeCp437Html(page_, file.date);
      return;
    }
    const std::array<char, 10> iso = isoDateChars(*file.listed);
    page_.writeText("<time datetime=\"");
    page_.writeText({iso.data(), iso.size()});
    page_.writeText("\">");
    page_.writeText(file.date);  // a valid date: digits and hyphens only
    page_.writeText("</time>");
  }

  const PageSettings& settings_;
  std::string_view dateText_;
  OutputWriter& page_;
  PcboardText text_;
  ModernRowBlocks blocks_;
  const std::string linkStart_;  // every file link up to its name: the same for every row
  bool bannerOpen_ = false;
  int pendingBreaks_ = 0;  // line ends owed to the banner before its next line that shows something
};

}  // namespace

void writeModernPageStart(OutputWriter& page, const PageSettings& settings, std::string_view dateText) {
  checkModernTitle(settings.pageTitle, dateText);
  writeModernHead(page, settings.language, settings.pageTitle);
}

void convertModernListing(const PageSettings& settings, std::string_view dateText, ListingReader& listing,
                          OutputWriter& page, ListingSummary& summary, FileListener* listener) {
  ModernRows rows(settings, dateText, page);
  if (listener != nullptr) {
    FileRecordMaker records(settings, *listener);
    BothRecords<ModernRows, FileRecordMaker> both{rows, records};
    readPcboardListing(listing, settings.headerLinesToSkip, both, summary);
  } else {
    readPcboardListing(listing, settings.headerLinesToSkip, rows, summary);
  }
  rows.tableEnd();
}

void writeModernPageEnd(OutputWriter& page, const PageSettings& settings) {
  writeModernBackLink(page, settings.backLinkText, settings.backLinkTarget);
  writeModernEnd(page);
}

}  // namespace dirlume
