#include "render/modern/modern_index.h"

#include <string>

#include "render/html_text.h"
#include "render/link_address.h"
#include "render/modern/modern_cells.h"
#include "render/modern/modern_shell.h"

namespace dirlume {
namespace {

constexpr std::string_view columnHeads =
    "<thead><tr>"
    "<th scope=\"col\" class=\"name\" data-sort=\"text\">Area</th>"
    "<th scope=\"col\" class=\"files\" data-sort=\"number\">Files</th>"
    "<th scope=\"col\" class=\"size\" data-sort=\"number\">Size</th>"
    "<th scope=\"col\" class=\"date\" data-sort=\"date\">Newest</th>"
    "<th scope=\"col\" class=\"desc\" data-sort=\"text\">Description</th>"
    "</tr></thead><tbody>";

// The number of files, their total size and the newest date; empty cells
// for an area that has never been converted.
void writeSummaryCells(OutputWriter& page, const std::optional<ListingSummary>& summary) {
  if (!summary) {
    page.writeText("<td class=\"files\"></td>");
    writeSizeCell(page, std::nullopt);
    writeDateCell(page, std::nullopt);
    return;
  }
  const std::string files = std::to_string(summary->files);
  page.writeText("<td class=\"files\" data-count=\"" + files + "\">" + files + "</td>");
  writeSizeCell(page, summary->totalBytes);
  writeDateCell(page, summary->newest);
}

}  // namespace

void writeModernIndexPage(OutputWriter& page, const IndexSettings& index, const std::vector<IndexRow>& rows,
                          const CalendarDate& today, const std::optional<NewFilesNote>& newFiles) {
  checkModernTitle(index.title, today);
  writeModernHead(page, index.language, index.title);
  page.writeText("<table id=\"areas\">");
  writeModernCaption(page, index.title, today);
  page.writeText(columnHeads);
  for (const IndexRow& row : rows) {
    page.writeText("<tr><td class=\"name\">");
    writeLinkedSetting(page, row.page, row.title);
    page.writeText("</td>");
    writeSummaryCells(page, row.summary);
    writeDescriptionCell(page, {&row.description, 1});
    page.writeText("</tr>");
  }
  page.writeText("</tbody></table>\n");
  if (newFiles) {
    page.writeText("<p class=\"new\"><a href=\"");
    writeLinkPrefix(page, newFiles->page);
    page.writeText("\">" + newFilesText(newFiles->count) + "</a> in the last " + daysText(newFiles->days) + "</p>\n");
  }
  writeModernEnd(page);
}

}  // namespace dirlume
