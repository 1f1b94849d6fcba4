/*
 * Writes the frame around a modern page's own content, piece by piece, straight to the output. The
 * head leaves the main element open and writeModernEnd closes it, so the filter, the table and the
 * back link belong between the two calls. Nothing is kept from one call to the next and nothing
 * written is taken back, so checkModernTitle has to come before the head. Texts from the settings
 * go through writeSettingHtml and the board's addresses through writeLinkPrefix, while fixed texts
 * are written as they stand.
 */
#include "render/modern/modern_shell.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "build_settings.h"
#include "render/date_stamp.h"
#include "render/html_text.h"
#include "render/link_address.h"
#include "render/page_defaults.h"
#include "render/modern/modern_assets.h"
#include "render/modern/title_width.h"
#include "render/modern/text_colours.h"
#include "errors/run_error.h"

namespace dirlume {
namespace {

// For a page whose title is left empty: a title element must hold text.
constexpr std::string_view untitledPage = "File listing";
// For a link back whose text is left empty: a link must have a name.
constexpr std::string_view unnamedBackLink = "Back";

// An empty title and one of blanks take the same way, as the search finds nothing in either. The
// head, the caption and the search description all ask here, so an untitled page has one name
// throughout.
std::string_view shownTitle(std::string_view title) {
  return title.find_first_not_of(' ') == std::string_view::npos ? untitledPage : title;
}

// What the links to the board's feed are called.
constexpr std::string_view feedName = "Atom feed";

// The largest year a <time> element's date can have.
constexpr int largestIsoYear = 9999;

}  // namespace

// Counts the title as given, not the name an empty one is shown under, plus one blank and the
// stamp with its brackets. A sum equal to maxTextLength passes: a stamp of 41 bytes leaves the
// title maxTextLength - 42.
void checkModernTitle(std::string_view title, const CalendarDate& today) {
  const std::string stamp = "(Last updated on the " + dateStamp(today) + ")";
  if (title.size() + 1 + stamp.size() > static_cast<std::size_t>(maxTextLength)) raiseError(illegalFunctionCall);
}

void writeModernFilter(OutputWriter& page, const BoardSearch& search) {
  page.writeText(
      "<div class=\"filter\" hidden>"
      "<label for=\"filter\">Search names and descriptions</label>"
      "<input type=\"search\" id=\"filter\" autocomplete=\"off\">"
      "<output id=\"shown\" for=\"filter\" aria-live=\"polite\" aria-atomic=\"true\"></output>");
  // The link lies inside the hidden element, so it too stays out of sight until the field is
  // shown.
  if (!search.page.empty()) {
    page.writeText("<a id=\"board-search\" href=\"");
    writeLinkPrefix(page, search.page);
    page.writeText("\">Search the whole board</a>");
  }
  page.writeText("</div>\n");
}

void writeModernHead(OutputWriter& page, std::string_view language, std::string_view title,
                     std::string_view feed, const BoardSearch& search, std::string_view extraStyle,
                     const PageNeighbours& neighbours) {
  page.writeText("<!DOCTYPE html>\n<html lang=\"");
  writeSettingHtml(page, language.empty() ? defaultLanguage : language);
  page.writeText(
      "\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
  writeSettingHtml(page, shownTitle(title));
  // Added after the title is chosen, so an untitled page is called "File listing (page 2 of 10)".
  // The place is written unescaped and must hold no character that HTML reserves; pageNeighbours
  // builds it from words, digits and commas.
  if (!neighbours.place.empty()) {
    page.writeText(" (");
    page.writeText(neighbours.place);
    page.writeText(")");
  }
  page.writeText("</title>\n");
  if (!feed.empty()) {
    page.writeText("<link rel=\"alternate\" type=\"application/atom+xml\" title=\"");
    page.writeText(feedName);
    page.writeText("\" href=\"");
    writeLinkPrefix(page, feed);
    page.writeText("\">\n");
  }
  if (!search.description.empty()) {
    page.writeText("<link rel=\"search\" type=\"application/opensearchdescription+xml\" title=\"");
    writeSettingHtml(page, shownTitle(search.title));
    page.writeText("\" href=\"");
    writeLinkPrefix(page, search.description);
    page.writeText("\">\n");
  }
  // The pairs only view the strings in neighbours, which outlive the loop. A first page has no
  // previous address and links the next alone; a page without numbers links neither.
  for (const auto& [rel, address] : {std::pair<std::string_view, std::string_view>{"prev", neighbours.previous},
                                     std::pair<std::string_view, std::string_view>{"next", neighbours.next}}) {
    if (address.empty()) continue;
    page.writeText("<link rel=\"");
    page.writeText(rel);
    page.writeText("\" href=\"");
    writeLinkPrefix(page, address);
    page.writeText("\">\n");
  }
  page.writeText("<style>");
  // Among rules of equal weight the later one wins, so the colours can override the common style,
  // and extraStyle both.
  page.writeText(modernStyle);
  page.writeText(modernColourStyle());
  page.writeText(extraStyle);
  page.writeText("</style>\n<script>");
  // Runs before the body is read, so it cannot reach the table or the filter; the script at the
  // page's end can.
  page.writeText(modernHeadScript);
  page.writeText("</script>\n</head>\n<body>\n<main>\n");
}

void writeTitledTable(OutputWriter& page, std::string_view id, std::size_t widestTitle) {
  page.writeText("<table id=\"");
  page.writeText(id);
  page.writeText("\" style=\"--titles:");
  const std::size_t width = std::min(widestTitle, widestTitleColumn);
  constexpr std::size_t hundredths = 100;
  // The remainder needs two digits: 1205 gives 12 and "5", written "12.05em", where a bare point
  // would make it 12.5. A width of 2000 is first cut to 1600 and written "16.00em".
  const std::string fraction = std::to_string(width % hundredths);
  page.writeText(std::to_string(width / hundredths) + (fraction.size() == 1 ? ".0" : ".") + fraction + "em\">\n");
}

void writeModernCaption(OutputWriter& page, std::string_view title, const CalendarDate& today) {
  page.writeText("<caption><h1>");
  writeSettingHtml(page, shownTitle(title));
  page.writeText("</h1> <span class=\"updated\">(Last updated on the ");
  const std::string stamp = dateStamp(today);
  // A year outside 0 to 9999 has no valid form in a time element, so the stamp is then written as
  // plain text and the reader still sees the date.
  if (today.year >= 0 && today.year <= largestIsoYear) {
    page.writeText("<time datetime=\"");
    page.writeText(isoDateText(today));
    page.writeText("\">");
    writeSettingHtml(page, stamp);
    page.writeText("</time>");
  } else {
    writeSettingHtml(page, stamp);
  }
  page.writeText(")</span></caption>");
}

void writeModernBackLink(OutputWriter& page, std::string_view text, std::string_view target) {
  // One of the two is enough for a link: a target without a text is named "Back".
  if (text.empty() && target.empty()) return;
  page.writeText("<p class=\"back\"><a href=\"");
  writeLinkPrefix(page, target);
  page.writeText("\">");
  writeSettingHtml(page, text.empty() ? unnamedBackLink : text);
  page.writeText("</a></p>\n");
}

// Does not test for an empty feed as the head does, so a page without a feed must leave this call
// out.
void writeModernFeedLink(OutputWriter& page, std::string_view feed) {
  page.writeText("<a type=\"application/atom+xml\" href=\"");
  writeLinkPrefix(page, feed);
  page.writeText("\">");
  page.writeText(feedName);
  page.writeText("</a>");
}

// The script comes after the content and the footer, so their elements exist when it runs.
void writeModernEnd(OutputWriter& page, const BoardLinks& board) {
  // The footer after <main>: the page's contentinfo.
  page.writeText("</main>\n");
  writeModernFooter(page, board);
  page.writeText("<script>");
  page.writeText(modernScript);
  page.writeText("</script>\n</body>\n</html>\n");
}

void writeModernFooter(OutputWriter& page, const BoardLinks& board) {
  page.writeText("<footer>");
  if (!board.footerText.empty() || !board.footerLink.empty()) {
    page.writeText("<p class=\"board\">");
    if (!board.footerLink.empty()) {
      page.writeText("<a href=\"");
      writeLinkPrefix(page, board.footerLink);
      page.writeText("\">");
    }
    // With an address alone, the address is also the text shown; with a text alone, no link is
    // opened or closed around it.
    writeSettingHtml(page, board.footerText.empty() ? board.footerLink : board.footerText);
    if (!board.footerLink.empty()) page.writeText("</a>");
    page.writeText("</p>");
  }
  page.writeText("<p>Made with <a href=\"");
  page.writeText(settings::programHomeAddress);
  page.writeText("\">DIRLUME</a> ");
  page.writeText(settings::versionText);
  page.writeText("</p></footer>\n");
}

}  // namespace dirlume
