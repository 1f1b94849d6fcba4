/*
 * Writes the board's index front to back in one pass over the page, with nothing kept between
 * calls. The areas are walked twice: once to measure their titles, since the table's start needs
 * the widest, and once to write a row each. The lines below the table depend on which of the
 * new-files note, the feed and the search page are set.
 */
#include "render/modern/modern_index.h"

#include <algorithm>
#include <string>

#include "render/html_text.h"
#include "render/link_address.h"
#include "render/modern/modern_cells.h"
#include "render/modern/modern_shell.h"
#include "render/modern/title_width.h"

namespace dirlume {
namespace {

// The order here must match the cells each row writes. The tbody opened at the end stays open
// until the rows are done.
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
  // The three cells are written even when empty, so that the description still falls in the fifth
  // column.
  if (!summary) {
    page.writeText("<td class=\"files\"></td>");
    writeSizeCell(page, std::nullopt);
    writeDateCell(page, std::nullopt);
    return;
  }
  // An area converted with no files shows 0 here, unlike one without a summary, whose cell is
  // blank.
  const std::string files = std::to_string(summary->files);
  page.writeText("<td class=\"files\" data-count=\"" + files + "\">" + files + "</td>");
  writeSizeCell(page, summary->totalBytes);
  writeDateCell(page, summary->newest);
}

}  // namespace

void writeModernIndexPage(OutputWriter& page, const IndexSettings& index, const std::vector<IndexRow>& rows,
                          const CalendarDate& today, const std::optional<NewFilesNote>& newFiles) {
  checkModernTitle(index.title, today);
  writeModernHead(page, index.language, index.title, index.board.feed, index.search);
  std::size_t widestTitle = 0;
  // Titles of widths 12, 30 and 7 give 30; a board with no areas gives 0.
  for (const IndexRow& row : rows) widestTitle = std::max(widestTitle, titleWidth(row.title));
  writeTitledTable(page, "areas", widestTitle);
  writeModernCaption(page, index.title, today);
  page.writeText(columnHeads);
  for (const IndexRow& row : rows) {
    page.writeText("<tr><td class=\"name\">");
    writeLinkedSetting(page, row.page, row.title);
    page.writeText("</td>");
    writeSummaryCells(page, row.summary);
    // The cell takes a run of lines, so the area's single description is passed as a run of one.
    writeDescriptionCell(page, {&row.description, 1});
    page.writeText("</tr>");
  }
  page.writeText("</tbody></table>\n");
  const std::string_view feed = index.board.feed;
  // The feed link shares the note's line when there is a note and gets a line of its own
  // otherwise; with neither, no line is written. A note with a count of zero still gets its link.
  if (newFiles) {
    page.writeText("<p class=\"new\"><a href=\"");
    writeLinkPrefix(page, newFiles->page);
    page.writeText("\">" + newFilesText(newFiles->count) + "</a> in the last " + daysText(newFiles->days));
    if (!feed.empty()) {
      page.writeText(" \xC2\xB7 ");  // a middle dot
      writeModernFeedLink(page, feed);
    }
    page.writeText("</p>\n");
  } else if (!feed.empty()) {
    page.writeText("<p class=\"new\">The new files as an ");
    writeModernFeedLink(page, feed);
    page.writeText("</p>\n");
  }
  if (!index.search.page.empty()) {
    page.writeText("<p class=\"board-search\"><a href=\"");
    writeLinkPrefix(page, index.search.page);
    page.writeText("\">Search the whole board</a></p>\n");
  }
  writeModernEnd(page, index.board);
}

}  // namespace dirlume
