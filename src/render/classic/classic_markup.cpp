/*
 * Writes the HTML that the classic pages share, straight to the output writer and without keeping
 * any state between calls. A page calls for the head, the table start, its rows and the footer in
 * that order, since each piece leaves elements open for the next: the head leaves the body open,
 * and the table start leaves the table for the caller to end.
 */
#include "render/classic/classic_markup.h"

#include <algorithm>

#include "build_settings.h"
#include "errors/run_error.h"
#include "render/date_stamp.h"

namespace dirlume {

void writeHead(OutputWriter& page, std::string_view title, std::string_view backgroundImage,
               std::string_view declaration) {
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

// The limit counts the added markup as well as the title, and exactly 32,767 bytes still pass.
// With a ten-character stamp such as "03-05-1996" the addition is 63 bytes, so a title may have
// 32,704 bytes and one more raises the error.
std::string captionText(const std::string& title, const CalendarDate& today) {
  std::string extension = "<br><i><b><font SIZE=+1>(Last updated on the " + dateStamp(today) + ")</font>";
  if (title.size() + extension.size() > static_cast<std::size_t>(maxTextLength)) raiseError(illegalFunctionCall);
  return title + extension;
}

void writeTableStart(OutputWriter& page, std::string_view borderWidth, std::string_view caption) {
  page.writeText("<CENTER><TABLE BORDER=");
  page.writeText(borderWidth);
  page.writeLine(">");
  page.writeText("<CAPTION ALIGN=top><H2><B>");
  page.writeText(caption);
  page.writeLine("</H2></B></I></CAPTION>");
}

void writeSizeCell(OutputWriter& page, std::string_view size) {
  page.writeText(size);
  page.writeText(RowMarkup::sizeEnd);
}

void writeDateCell(OutputWriter& page, std::string_view date) {
  page.writeText(date);
  page.writeText(RowMarkup::dateEnd);
}

void writeDateCell(OutputWriter& page, const std::optional<CalendarDate>& date) {
  writeDateCell(page, date ? listingDateText(*date) : std::string());
}

// Each turn writes the bytes before the next mark, then its code, and cuts the name to what
// follows, so no byte is looked at again once it is written. The name a:b"c becomes a%3Ab%22c
// after an empty prefix, but a:b%22c after "files/". The prefix itself is written unchanged.
void writeLinkAddress(OutputWriter& page, std::string_view prefix, std::string_view name) {
  page.writeText(prefix);
  // A prefix without "/", "?" or "#" leaves the name in the address's first
  // part, where a ":" would make what comes before it a scheme and an "&" a
  // character reference ("&colon;") that a browser reads as one.
  const bool firstPart = prefix.find_first_of("/?#") == std::string_view::npos;
  const std::string_view encoded = firstPart ? "\":&" : "\"";
  for (auto at = std::find_first_of(name.begin(), name.end(), encoded.begin(), encoded.end()); at != name.end();
       at = std::find_first_of(name.begin(), name.end(), encoded.begin(), encoded.end())) {
    page.writeText({name.begin(), at});
    // The last choice stands for "&" without a test, so a mark added to the set above needs a case
    // of its own here.
    page.writeText(*at == '"' ? "%22" : *at == ':' ? "%3A" : "%26");
    name = {at + 1, name.end()};
  }
  page.writeText(name);
}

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

}  // namespace dirlume
