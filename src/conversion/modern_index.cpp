#include "conversion/modern_index.h"

#include <string>

#include "conversion/html_text.h"
#include "conversion/link_address.h"
#include "conversion/modern_shell.h"

namespace dirlume {
namespace {

constexpr std::string_view columnHeads =
    "<thead><tr>"
    "<th scope=\"col\" class=\"name\" data-sort=\"text\">Area</th>"
    "<th scope=\"col\" class=\"files\" data-sort=\"number\">Files</th>"
    "<th scope=\"col\" class=\"size\" data-sort=\"number\">Size</th>"
    "<th scope=\"col\" class=\"date\" data-sort=\"date\">Newest</th>"
    "<th scope=\"col\" class=\"desc\" data-sort=\"text\">Description</th>"
    "</tr></thead>\n<tbody>\n";

void writeSummaryCells(PageWriter& page, const std::optional<ListingSummary>& summary) {
  if (!summary) {
    page.writeText("<td class=\"files\"></td><td class=\"size\"></td><td class=\"date\"></td>");
    return;
  }
  const std::string files = std::to_string(summary->files);
  const std::string bytes = std::to_string(summary->totalBytes);
  page.writeText("<td class=\"files\" data-count=\"" + files + "\">" + files + "</td>");
  page.writeText("<td class=\"size\" data-bytes=\"" + bytes + "\" title=\"");
  page.writeText(exactSizeText(summary->totalBytes).text());
  page.writeText("\">");
  page.writeText(readableSize(summary->totalBytes));
  page.writeText("</td><td class=\"date\">");
  if (summary->newest) {
    page.writeText("<time datetime=\"" + isoDateText(*summary->newest) + "\">" +
                   listingDateText(*summary->newest) + "</time>");
  }
  page.writeText("</td>");
}

}  // namespace

void writeModernIndexPage(PageWriter& page, const IndexSettings& index, const std::vector<IndexRow>& rows,
                          std::string_view dateText) {
  checkModernTitle(index.title, dateText);
  writeModernHead(page, index.language, index.title);
  page.writeText("<table id=\"areas\">\n");
  writeModernCaption(page, index.title, dateText);
  page.writeText(columnHeads);
  for (const IndexRow& row : rows) {
    page.writeText("<tr><td class=\"name\"><a href=\"");
    writeLinkPrefix(page, row.page);
    page.writeText("\">");
    writeSettingHtml(page, row.title.empty() ? row.page : row.title);
    page.writeText("</a></td>");
    writeSummaryCells(page, row.summary);
    page.writeText("<td class=\"desc\">");
    writeSettingHtml(page, row.description);
    page.writeText("</td></tr>\n");
  }
  page.writeText("</tbody>\n</table>\n");
  writeModernEnd(page);
}

}  // namespace dirlume
