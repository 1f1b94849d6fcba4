#include "render/modern/modern_index.h"

#include <cstdint>
#include <string>

#include "render/html_text.h"
#include "render/link_address.h"
#include "render/size_text.h"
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

void writeSummaryCells(OutputWriter& page, const std::optional<ListingSummary>& summary) {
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
                          const CalendarDate& today, const std::optional<NewFilesNote>& newFiles) {
  checkModernTitle(index.title, today);
  writeModernHead(page, index.language, index.title);
  page.writeText("<table id=\"areas\">\n");
  writeModernCaption(page, index.title, today);
  page.writeText(columnHeads);
  ModernRowBlocks blocks;
  for (const IndexRow& row : rows) {
    blocks.rowStart(page);
    page.writeText("<tr><td class=\"name\">");
    writeLinkedSetting(page, row.page, row.title);
    page.writeText("</td>");
    writeSummaryCells(page, row.summary);
    page.writeText("<td class=\"desc\">");
    writeSettingHtml(page, row.description);
    page.writeText("</td></tr>\n");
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
                             const CalendarDate& today) {
  checkModernTitle(settings.title, today);
  writeModernHead(page, settings.language, settings.title);
  page.writeText(modernFilterField);
  page.writeText("<table id=\"files\">\n");
  writeModernCaption(page, settings.title, today);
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
    if (file.size) {
      page.writeText("<td class=\"size\" data-bytes=\"" + std::to_string(*file.size) + "\" title=\"");
      page.writeText(exactSizeText(*file.size).text());
      page.writeText("\">" + readableSize(*file.size) + "</td>");
    } else {
      page.writeText("<td class=\"size\"></td>");
    }
    page.writeText("<td class=\"date\">");
    if (file.date) {
      page.writeText("<time datetime=\"" + isoDateText(*file.date) + "\">" + listingDateText(*file.date) + "</time>");
    }
    page.writeText("</td><td class=\"desc\">");
    for (std::size_t at = 0; at < file.description.size(); ++at) {
      if (at > 0) page.writeText("<br>");
      writeSettingHtml(page, file.description[at]);
    }
    page.writeText("</td></tr>\n");
  }
  page.writeText("</tbody>\n</table>\n");
  if (files.empty()) page.writeText("<p class=\"new\">Nothing new in the last " + daysText(days) + ".</p>\n");
  writeModernBackLink(page, backText, backTarget);
  writeModernEnd(page);
}

}  // namespace dirlume
