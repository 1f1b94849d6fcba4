/*
 * Writes the search page as one HTML document with its style and script inside it, and builds the
 * XML by which a browser can offer the same search. The two meet in the address: the form sends
 * its words by GET as "q", and the XML's template fills in the same "q". Board titles go through
 * the HTML or XML writers before they stand in the markup.
 */
#include "render/search/search_page.h"

#include "render/feed/atom_feed.h"
#include "render/html_text.h"
#include "render/link_address.h"
#include "render/modern/modern_shell.h"
#include "render/search/search.css.h"
#include "render/search/search.js.h"
#include "text/utf8.h"

namespace dirlume {
namespace {

// OpenSearch allows a short name of at most this many characters.
constexpr std::size_t longestShortName = 16;

// Cuts by whole characters, not bytes, so that no UTF-8 sequence is split. "The Old Archive of
// Files" is cut after 16 characters to "The Old Archive " and then loses its last space.
std::string shortName(std::string_view title) {
  std::string name;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < title.size() && characters < longestShortName; ++characters) {
    // A length of 0 is taken as one byte, so that the loop always moves on.
    const std::size_t length = std::max<std::size_t>(validUtf8Length(title.substr(at)), 1);
    name.append(title.substr(at, length));
    at += length;
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // An empty title, or one whose first 16 characters are all spaces, still needs a name.
  return name.empty() ? std::string("Files") : name;
}

}  // namespace

void writeSearchPage(OutputWriter& page, const IndexSettings& board, std::string_view index) {
  writeModernHead(page, board.language, std::string("Search: ").append(board.title), board.board.feed, board.search,
                  searchStyle);
  page.writeText("<h1>Search the files of ");
  writeSettingHtml(page, board.title);
  page.writeText(
      "</h1>\n<noscript><p class=\"needs-script\">The search needs scripts, which this browser does not run. "
      "Every file is on the page of its area: see ");
  writeLinkedSetting(page, index, "the list of the areas");
  // The form, the table and the line after it start hidden, so that without scripts only the
  // heading and the note above show, not a form that does nothing.
  page.writeText(
      ".</p></noscript>\n"
      "<form class=\"filter\" id=\"search\" role=\"search\" method=\"get\" hidden>"
      "<label for=\"q\">Search all areas</label>"
      "<input type=\"search\" id=\"q\" name=\"q\" autocomplete=\"off\" spellcheck=\"false\" "
      "aria-describedby=\"search-help\">"
      "<output id=\"found\" for=\"q\" aria-live=\"polite\"></output>"
      "<p id=\"search-help\">Every word must begin a word of the name or the description; "
      "the files whose names hold them come first.</p>"
      "</form>\n"
      "<table id=\"results\" hidden>\n<caption>Files found</caption>\n"
      "<thead><tr>"
      "<th scope=\"col\" class=\"name\">File</th>"
      "<th scope=\"col\" class=\"area\">Area</th>"
      "<th scope=\"col\" class=\"size\">Size</th>"
      "<th scope=\"col\" class=\"date\">Date</th>"
      "<th scope=\"col\" class=\"desc\">Description</th>"
      "</tr></thead>\n<tbody></tbody>\n</table>\n"
      "<p id=\"more\" hidden></p>\n");
  writeModernBackLink(page, board.title, index);
  page.writeText("</main>\n");
  writeModernFooter(page, board.board);
  // The script stands after the elements it may look up, as it runs as soon as it is read. It is
  // written as it is, so it must not hold "</script".
  page.writeText("<script>");
  page.writeText(searchScript);
  page.writeText("</script>\n</body>\n</html>\n");
}

std::string openSearchDescription(std::string_view title, std::string_view baseUrl) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<OpenSearchDescription xmlns=\"http://a9.com/-/spec/opensearch/1.1/\">\n";
  // Only the short name is cut; the description below keeps the whole title.
  xml.append("<ShortName>").append(xmlText(shortName(title))).append("</ShortName>\n");
  xml.append("<Description>").append(xmlText(std::string("Search the files of ").append(title))).append("</Description>\n");
  xml += "<InputEncoding>UTF-8</InputEncoding>\n";
  const std::string search = absoluteLink(baseUrl, searchPageName);
  // "{searchTerms}" stays literal here, and the browser puts the user's words in its place: a
  // search for disk opens the page with "?q=disk".
  xml.append("<Url type=\"text/html\" method=\"get\" template=\"")
      .append(xmlText(std::string(search).append("?q={searchTerms}")))
      .append("\"/>\n");
  // The bare page address, without a query, for opening the search form itself. The moz prefix is
  // declared on this element, the only one that uses it.
  xml.append("<moz:SearchForm xmlns:moz=\"http://www.mozilla.org/2006/browser/search/\">")
      .append(xmlText(search))
      .append("</moz:SearchForm>\n");
  xml += "</OpenSearchDescription>\n";
  return xml;
}

}  // namespace dirlume
