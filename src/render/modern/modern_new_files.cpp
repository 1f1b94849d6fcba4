#include "render/modern/modern_new_files.h"

#include <string>

#include "render/link_address.h"
#include "render/modern/modern_cells.h"
#include "render/modern/modern_shell.h"

namespace dirlume {
namespace {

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
  checkModernTitle(settings.title, today);
  writeModernHead(page, settings.language, settings.title);
  page.writeText(modernFilterField);
  page.writeText("<table id=\"files\">");
  writeModernCaption(page, settings.title, today);
  page.writeText(columnHeads);
  for (const NewFile& row : files) {
    const FileRecord& file = row.file;
    page.writeText("<tr><td class=\"area\">");
    writeLinkedSetting(page, row.areaPage, row.areaTitle);
    page.writeText("</td><td class=\"name\">");
    writeLinkedSetting(page, file.link, file.name);
    page.writeText("</td>");
    writeSizeCell(page, file.size);
    writeDateCell(page, file.date);
    writeDescriptionCell(page, file.description);
    page.writeText("</tr>");
  }
  page.writeText("</tbody></table>\n");
  if (files.empty()) page.writeText("<p class=\"new\">Nothing new in the last " + daysText(days) + ".</p>\n");
  writeModernBackLink(page, backText, backTarget);
  writeModernEnd(page);
}

}  // namespace dirlume
