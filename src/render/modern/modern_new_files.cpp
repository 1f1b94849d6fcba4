/*
 * Writes the new-files page from rows that are already chosen and ordered: nothing here sorts,
 * filters or counts them. As on the index, a first walk finds the widest area title for the
 * table's start and a second writes the rows. The search settings go to both the head and the
 * filter above the table.
 */
#include "render/modern/modern_new_files.h"

#include <algorithm>
#include <string>

#include "render/link_address.h"
#include "render/modern/modern_cells.h"
#include "render/modern/modern_shell.h"
#include "render/modern/title_width.h"

namespace dirlume {
namespace {

// Five heads for the five cells of a row, in the same order; the tbody is closed after the last
// row.
constexpr std::string_view columnHeads =
    "<thead><tr>"
    "<th scope=\"col\" class=\"area\" data-sort=\"text\">Area</th>"
    "<th scope=\"col\" class=\"name\" data-sort=\"text\">File</th>"
    "<th scope=\"col\" class=\"size\" data-sort=\"number\">Size</th>"
    "<th scope=\"col\" class=\"date\" data-sort=\"date\">Date</th>"
    "<th scope=\"col\" class=\"desc\" data-sort=\"text\">Description</th>"
    "</tr></thead><tbody>";

}  // namespace

void writeModernNewFilesPage(OutputWriter& page, const IndexSettings& settings, const std::vector<NewFile>& files,
                             int days, std::string_view backTarget, std::string_view backText,
                             const CalendarDate& today) {
  // The check comes before the first write to the page.
  checkModernTitle(settings.title, today);
  writeModernHead(page, settings.language, settings.title, settings.board.feed, settings.search);
  writeModernFilter(page, settings.search);
  std::size_t widestTitle = 0;
  // The width is taken per file, so an area with several new files is measured again each time,
  // which leaves the maximum unchanged. No files give 0.
  for (const NewFile& row : files) widestTitle = std::max(widestTitle, titleWidth(row.areaTitle));
  writeTitledTable(page, "files", widestTitle);
  writeModernCaption(page, settings.title, today);
  page.writeText(columnHeads);
  for (const NewFile& row : files) {
    const FileRecord& file = row.file;
    page.writeText("<tr><td class=\"area\">");
    // The area's title leads to the file's row, on the numbered page that holds it.
    writeLinkedSetting(page, rowAddress(row), row.areaTitle);
    page.writeText("</td><td class=\"name\">");
    // This link goes to the file itself, while the area's cell leads to its row in the listing.
    writeLinkedSetting(page, file.link, file.name);
    page.writeText("</td>");
    writeSizeCell(page, file.size);
    writeDateCell(page, file.date);
    writeDescriptionCell(page, file.description);
    page.writeText("</tr>");
  }
  page.writeText("</tbody></table>\n");
  // With no files the table still stands, with its caption and heads but no rows, and this line
  // follows it. It is the only place that uses the number of days.
  if (files.empty()) page.writeText("<p class=\"new\">Nothing new in the last " + daysText(days) + ".</p>\n");
  if (!settings.board.feed.empty()) {
    page.writeText("<p class=\"new\">The new files as an ");
    writeModernFeedLink(page, settings.board.feed);
    page.writeText(", for a feed reader</p>\n");
  }
  writeModernBackLink(page, backText, backTarget);
  writeModernEnd(page, settings.board);
}

}  // namespace dirlume
