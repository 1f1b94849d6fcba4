/*
 * Writes the pages of the classic style to an OutputWriter, piece by piece from the head to the
 * credit footer. The listing page takes several calls on one writer: writePageStart opens the
 * table, writeFileRow and writeContinuation fill it, and writePageEnd closes it. The index page
 * and the new-files page each take a single call that runs through the same head, caption and
 * footer helpers. Nothing is kept here between calls, so the order of the calls is the order of
 * the markup.
 */
#include "render/classic/page_template.h"

#include <algorithm>
#include <string>

#include "build_settings.h"
#include "render/date_stamp.h"
#include "render/html_text.h"
#include "render/link_address.h"
#include "render/size_text.h"
#include "errors/run_error.h"

namespace dirlume {
namespace {

// The fixed fragments a table row is made of. Listing rows leave their
// description cell open so that continuation text lands inside it; only the
// empty first row of the table is closed with rowEnd.
struct RowMarkup {
  static constexpr std::string_view rowStart = "<TR><TD ALIGN=LEFT VALIGN=TOP>";
  // Each of the three fragments from here closes one cell and opens the next with that cell's
  // alignment, so a row has to write them in this order. The tables of five columns write nameEnd
  // twice, which gives them a second right-aligned cell.
  static constexpr std::string_view nameEnd = "</TD><TD ALIGN=RIGHT VALIGN=TOP>";
  static constexpr std::string_view sizeEnd = "</TD><TD ALIGN=MIDDLE VALIGN=TOP>";
  static constexpr std::string_view dateEnd = "</TD><TD>";
  static constexpr std::string_view rowEnd = "</TD></TR>";
};



// The caption: the title with the date stamp appended.
std::string captionText(const std::string& title, const CalendarDate& today) {
  // Only the font element is closed here. The <i> and <b> stay open until writeTableStart ends the
  // caption, so the two functions have to change together.
  std::string extension = "<br><i><b><font SIZE=+1>(Last updated on the " + dateStamp(today) + ")</font>";
  // Tested before the texts are joined. For 5 March 1996 the extension is 70 bytes long, so with a
  // limit of 32,767 a title of 32,697 bytes still passes and one byte more raises the error.
  if (title.size() + extension.size() > static_cast<std::size_t>(maxTextLength)) raiseError(illegalFunctionCall);
  return title + extension;
}

// The link address holds the name with each double quote written as %22, so
// that the quote cannot end the attribute.
void writeLinkAddress(OutputWriter& page, std::string_view prefix, std::string_view name) {
  page.writeText(prefix);
  // Each pass writes the name up to the next quote, then the replacement, and cuts both off the
  // front; what is left without a quote goes out after the loop. A name a"b thus becomes a%22b.
  // The prefix is not searched.
  for (auto quote = std::find(name.begin(), name.end(), '"'); quote != name.end();
       quote = std::find(name.begin(), name.end(), '"')) {
    page.writeText({name.begin(), quote});
    page.writeText("%22");
    name = {quote + 1, name.end()};
  }
  page.writeText(name);
}

// For a page of the old style whose text is UTF-8.
constexpr std::string_view utf8Declaration = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">";

// Writes five lines, or six with a declaration, and leaves the body open for what follows.
void writeHead(OutputWriter& page, std::string_view title, std::string_view backgroundImage,
               std::string_view declaration = {}) {
  page.writeLine("<HTML>");
  page.writeLine("<HEAD>");
  if (!declaration.empty()) page.writeLine(declaration);
  page.writeText("<TITLE>");
  page.writeText(title);
  page.writeLine("</TITLE>");
  page.writeLine("</HEAD>");
  page.writeText("<BODY BACKGROUND=\"");
  page.writeText(backgroundImage);
  page.writeLine("\">");
}

// Writes two lines and leaves the table open, so the caller has to write the table's end after its
// rows.
void writeTableStart(OutputWriter& page, std::string_view borderWidth, std::string_view caption) {
  page.writeText("<CENTER><TABLE BORDER=");
  page.writeText(borderWidth);
  page.writeLine(">");
  page.writeText("<CAPTION ALIGN=top><H2><B>");
  page.writeText(caption);
  // The </B> and </I> here also end what captionText left open, so `caption` is expected to come
  // from there.
  page.writeLine("</H2></B></I></CAPTION>");
}

// The link back, as given: the classic page writes its settings' bytes.
void writeBackLink(OutputWriter& page, std::string_view target, std::string_view text) {
  page.writeText("<p><b><i>Go back to <a HREF=\"");
  page.writeText(target);
  page.writeText("\">");
  page.writeText(text);
  page.writeText("</a></i></b>&nbsp;</p>");
}

void writeCreditFooter(OutputWriter& page) {
  page.writeText("<div align=center><p>");
  page.writeText("<hr width=\"100%\"><b><i><a HREF=\"");
  page.writeText(settings::programHomeAddress);
  page.writeText("\">DIRLUME</a></i></b>");
  page.writeText("<b><i> Version ");
  page.writeText(settings::versionText);
  page.writeText(settings::authorCredit);
  page.writeText("<br></a>Visit our home pages at <a HREF=\"");
  page.writeText(settings::makerHomeAddress);
  page.writeText("\">");
  page.writeText(settings::makerHomeLabel);
  page.writeText("</a></i></b>");
  page.writeText("<hr width=\"100%\"></p></div>");
  page.writeText("<div align=center><p></p></div>");
}

}  // namespace

// Ends neither the description cell nor the row, and writes no line end: the next row's <TR> or
// the table's end follows directly. The size and date go out with whatever blanks their columns
// hold.
void writeFileRow(OutputWriter& page, std::string_view linkPrefix, const ListingEntry& entry) {
  page.writeText(RowMarkup::rowStart);
  page.writeText("<a href=\"");
  writeLinkAddress(page, linkPrefix, entry.name);
  page.writeText("\">");
  page.writeText(entry.name);
  page.writeText(RowMarkup::nameEnd);
  page.writeText(entry.size);
  page.writeText(RowMarkup::sizeEnd);
  page.writeText(entry.date);
  page.writeText(RowMarkup::dateEnd);
  page.writeText(entry.description);
}

// Puts no blank and no break in between, so "Space" followed by "game" reads "Spacegame" unless
// one of the texts brings its own blank.
void writeContinuation(OutputWriter& page, std::string_view description) { page.writeText(description); }

void writePageStart(OutputWriter& page, const PageSettings& pageSettings, const CalendarDate& today) {
  writeHead(page, pageSettings.pageTitle, pageSettings.backgroundImage);
  // captionText runs only now, after the whole head has gone out, so an error over a title that is
  // too long leaves the head in the output but no table.
  writeTableStart(page, pageSettings.borderWidth, captionText(pageSettings.pageTitle, today));
  page.writeLine(
      "<TR><TD ALIGN=MIDDLE><B><I> FILE NAME </TD><TD ALIGN=MIDDLE><B><I> SIZE </TD>"
      "<TD ALIGN=MIDDLE><B><I> DATE </TD><TD ALIGN=MIDDLE><B><I> DESCRIPTION </TD></TR>");
  // With no text between them, the fragments make a row of four empty cells. It is closed at once,
  // unlike the rows that writeFileRow writes after it.
  page.writeText(RowMarkup::rowStart);
  page.writeText(RowMarkup::nameEnd);
  page.writeText(RowMarkup::sizeEnd);
  page.writeText(RowMarkup::dateEnd);
  page.writeLine(RowMarkup::rowEnd);
}

void writePageEnd(OutputWriter& page, const PageSettings& pageSettings) {
  // This comes first because the last listing row is still open: in HTML the table's end also ends
  // an open cell and row, and the back link must not land in the description.
  page.writeText("</TABLE></CENTER>");
  writeBackLink(page, pageSettings.backLinkTarget, pageSettings.backLinkText);
  writeCreditFooter(page);
}

// Keeps the rows in the order given. An area without a summary still gets all its cells, with the
// number, size and date left empty, so that the description stays in the fifth column.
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
    // An area without a page shows its title as plain text, since there is nothing to link to.
    if (row.page.empty()) {
      page.writeText(row.title);
    } else {
      page.writeText("<a href=\"");
      writeLinkAddress(page, "", row.page);
      page.writeText("\">");
      page.writeText(row.title);
      page.writeText("</a>");
    }
    page.writeText(RowMarkup::nameEnd);
    if (row.summary) page.writeText(std::to_string(row.summary->files));
    page.writeText(RowMarkup::nameEnd);
    if (row.summary) page.writeText(readableSize(row.summary->totalBytes));
    page.writeText(RowMarkup::sizeEnd);
    // Tested apart from the summary, because an area can have a summary and still no newest date.
    if (row.summary && row.summary->newest) page.writeText(listingDateText(*row.summary->newest));
    page.writeText(RowMarkup::dateEnd);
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

// Writes the files in the order given and does not sort them. Texts from the records go through
// the HTML helpers here, whereas the index page writes its titles and descriptions as they stand.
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
    // The exact number of bytes, not the rounded text of the index page. A file whose size is not
    // known leaves the cell empty.
    if (file.size) page.writeText(std::to_string(*file.size));
    page.writeText(RowMarkup::sizeEnd);
    if (file.date) page.writeText(listingDateText(*file.date));
    page.writeText(RowMarkup::dateEnd);
    // The break goes between lines, never before the first: two lines give one <br>, and a file
    // without a description gives an empty cell.
    for (std::size_t at = 0; at < file.description.size(); ++at) {
      if (at > 0) page.writeText("<br>");
      writeSettingHtml(page, file.description[at]);
    }
    page.writeLine(RowMarkup::rowEnd);
  }
  page.writeText("</TABLE></CENTER>");
  // The table and its column headers have been written even when there are no files; this sentence
  // then stands below them.
  if (files.empty()) {
    page.writeText("<p><b><i>Nothing new in the last ");
    page.writeText(daysText(days));
    page.writeText(".</i></b>&nbsp;</p>");
  }
  writeBackLink(page, backTarget, backText);
  writeCreditFooter(page);
}

}  // namespace dirlume
