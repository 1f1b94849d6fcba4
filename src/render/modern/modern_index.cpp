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
    "</tr></thead>\n<tbody>\n";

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

constexpr std::string_view newFilesHeads =
    "<thead><tr>"
    "<th scope=\"col\" class=\"area\" data-sort=\"text\">Area</th>"
    "<th scope=\"col\" class=\"name\" data-sort=\"text\">File</th>"
    "<th scope=\"col\" class=\"size\" data-sort=\"number\">Size</th>"
    "<th scope=\"col\" class=\"date\" data-sort=\"date\">Date</th>"
    "<th scope=\"col\" class=\"desc\" data-sort=\"text\">Description</th>"
    "</tr></thead>\n<tbody>\n";

}  // namespace

void writeModernIndexPage(OutputWriter& page, const IndexSettings& index, const std::vector<IndexRow>& rows,
                          std::string_view dateText, const std::optional<NewFilesNote>& newFiles) {
  checkModernTitle(index.title, dateText);
  writeModernHead(page, index.language, index.title);
  page.writeText("<table id=\"areas\">\n");
  writeModernCaption(page, index.title, dateText);
  page.writeText(columnHeads);
  ModernRowBlocks blocks;
  for (const IndexRow& row : rows) {
    blocks.rowStart(page);
    page.writeText("<tr><td class=\"name\">");
    writeLinkedSetting(page, row.page, row.title);
    page.writeText("</td>");
    writeSummaryCells(page, row.summary);
    writeDescriptionCell(page, {&row.description, 1});
    page.writeText("</tr>\n");
  }
  page.writeText("</tbody>\n</table>\n");
  if (newFiles) {
    page.writeText("<p class=\"new\"><a href=\"");
    writeLinkPrefix(page, newFiles->page);
    page.writeText("\">" + newFilesText(newFiles->count) + "</a> in the last " + daysText(newFiles->days) + "</p>\n");
  }
  writeModernEnd(page);
}

void writeModernNewFilesPage(OutputWriter& page, const IndexSettings& settings, const std::vector<NewFile>& files,
                             int days, std::string_view backTarget, std::string_view backText,
                             std::string_view dateText) {
  checkModernTitle(settings.title, dateText);
  writeModernHead(page, settings.language, settings.title);
  page.writeText(modernFilterField);
  page.writeText("<table id=\"files\">\n");
  writeModernCaption(page, settings.title, dateText);
  page.writeText(newFilesHeads);
  ModernRowBlocks blocks;
  for (const NewFile& row : files) {
    const FileRecord& file = row.file;
    blocks.rowStart(page);
    page.writeText("<tr><td class=\"area\">");
    writeLinkedSetting(page, row.areaPage, row.areaTitle);
    page.writeText("</td><td class=\"name\">");
    writeLinkedSetting(page, file.link, file.name);
    page.writeText("</td>");
    writeSizeCell(page, file.size);
    writeDateCell(page, file.date);
    writeDescriptionCell(page, file.description);
    page.writeText("</tr>\n");
  }
  page.writeText("</tbody>\n</table>\n");
  if (files.empty()) page.writeText("<p class=\"new\">Nothing new in the last " + daysText(days) + ".</p>\n");
  writeModernBackLink(page, backText, backTarget);
  writeModernEnd(page);
}

}  // namespace dirlume
