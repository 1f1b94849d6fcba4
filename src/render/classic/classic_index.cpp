/*
 * Writes a board's index in one forward pass: the head, the table with one closed row per area,
 * then a line about new files if there is one, and the credit footer. The row fragments each end
 * one cell and open the next, so the order of the writes is the order of the columns.
 */
#include "render/classic/classic_index.h"

#include <string>

#include "render/classic/classic_markup.h"
#include "render/page_defaults.h"
#include "render/size_text.h"

namespace dirlume {

void writeClassicIndexPage(OutputWriter& page, const IndexSettings& index, const std::vector<IndexRow>& rows,
                           const CalendarDate& today, const std::optional<NewFilesNote>& newFiles) {
  writeHead(page, index.title, index.backgroundImage);
  writeTableStart(page, borderWidthOrDefault(index.borderWidth), captionText(index.title, today));
  page.writeLine(
      "<TR><TD ALIGN=MIDDLE><B><I> FILE AREA </TD><TD ALIGN=MIDDLE><B><I> FILES </TD>"
      "<TD ALIGN=MIDDLE><B><I> SIZE </TD><TD ALIGN=MIDDLE><B><I> NEWEST </TD>"
      "<TD ALIGN=MIDDLE><B><I> DESCRIPTION </TD></TR>");
  for (const IndexRow& row : rows) {
    page.writeText(RowMarkup::rowStart);
    if (row.page.empty()) {
      page.writeText(row.title);
    } else {
      page.writeText("<a href=\"");
      // With an empty prefix the whole address is its first part, so "&" and ":" are encoded as
      // well as quotes: "a&b.htm" is written as "a%26b.htm".
      writeLinkAddress(page, "", row.page);
      page.writeText("\">");
      page.writeText(row.title);
      page.writeText("</a>");
    }
    page.writeText(RowMarkup::nameEnd);
    // Without a summary the count, size and date stay empty, but their fragments are still
    // written, or the description would slide into an earlier column.
    if (row.summary) page.writeText(std::to_string(row.summary->files));
    page.writeText(RowMarkup::nameEnd);
    writeSizeCell(page, row.summary ? readableSizeText(row.summary->totalBytes).text() : std::string_view());
    writeDateCell(page, row.summary ? row.summary->newest : std::nullopt);
    page.writeText(row.description);
    page.writeLine(RowMarkup::rowEnd);
  }
  page.writeText("</TABLE></CENTER>");
  if (newFiles) {
    page.writeText("<p><b><i><a HREF=\"");
    writeLinkAddress(page, "", newFiles->page);
    page.writeText("\">");
    page.writeText(newFilesText(newFiles->count));
    page.writeText("</a> in the last ");
    page.writeText(daysText(newFiles->days));
    page.writeText("</i></b>&nbsp;</p>");
  }
  writeCreditFooter(page);
}

}  // namespace dirlume
