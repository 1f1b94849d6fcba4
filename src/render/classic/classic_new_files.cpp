/*
 * Writes the new-files page as one table whose rows may come from different areas, each row with
 * its own area's title and link. The rows appear in the order given and are not filtered here: the
 * number of days is only used in the sentence that stands in for rows when there are none. The
 * head, table start, cells and footer come from the shared classic markup.
 */
#include "render/classic/classic_new_files.h"

#include <string>

#include "render/classic/classic_markup.h"
#include "render/page_defaults.h"
#include "render/html_text.h"
#include "render/link_address.h"
#include "text/blanks.h"

namespace dirlume {

void writeClassicNewFilesPage(OutputWriter& page, const IndexSettings& settings, const std::vector<NewFile>& files,
                              int days, std::string_view backTarget, std::string_view backText,
                              const CalendarDate& today) {
  writeHead(page, settings.title, settings.backgroundImage, utf8Declaration);
  writeTableStart(page, borderWidthOrDefault(settings.borderWidth), captionText(settings.title, today));
  page.writeLine(
      "<TR><TD ALIGN=MIDDLE><B><I> FILE AREA </TD><TD ALIGN=MIDDLE><B><I> FILE NAME </TD>"
      "<TD ALIGN=MIDDLE><B><I> SIZE </TD><TD ALIGN=MIDDLE><B><I> DATE </TD>"
      "<TD ALIGN=MIDDLE><B><I> DESCRIPTION </TD></TR>");
  for (const NewFile& row : files) {
    const FileRecord& file = row.file;
    page.writeText(RowMarkup::rowStart);
    writeLinkedSetting(page, row.areaPage, row.areaTitle);
    page.writeText(RowMarkup::nameEnd);
    writeLinkedSetting(page, file.link, file.name);
    page.writeText(RowMarkup::nameEnd);
    // The exact number of bytes, where the index shows a readable size; an unknown size leaves the
    // cell empty.
    writeSizeCell(page, file.size ? std::to_string(*file.size) : std::string());
    writeDateCell(page, file.date);
    // Each line as the classic pages have always shown it: without the
    // indent a record keeps.
    for (std::size_t at = 0; at < file.description.size(); ++at) {
      // The break goes between lines only: three lines get two breaks, and an empty description
      // gets none.
      if (at > 0) page.writeText("<br>");
      writeSettingHtml(page, trimBlanks(file.description[at]));
    }
    page.writeLine(RowMarkup::rowEnd);
  }
  page.writeText("</TABLE></CENTER>");
  if (files.empty()) {
    page.writeText("<p><b><i>Nothing new in the last ");
    page.writeText(daysText(days));
    page.writeText(".</i></b>&nbsp;</p>");
  }
  writeBackLink(page, backTarget, backText);
  writeCreditFooter(page);
}

}  // namespace dirlume
