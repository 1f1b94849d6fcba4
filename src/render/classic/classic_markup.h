// What the classic pages share, the listing page with the index and the
// new-files page: the head, the table start with its caption, the fragments
// a table row is made of, the size and date cells, the link address, the
// link back and the credit footer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "system/output_writer.h"
#include "text/calendar_date.h"

namespace dirlume {

// The fixed fragments a table row is made of, each the end of one cell and
// the start of the next. Listing rows leave their description cell open so
// that continuation text lands inside it; the empty first row of the
// listing's table and the rows of the board pages are closed with rowEnd.
struct RowMarkup {
  static constexpr std::string_view rowStart = "<TR><TD ALIGN=LEFT VALIGN=TOP>";
  static constexpr std::string_view nameEnd = "</TD><TD ALIGN=RIGHT VALIGN=TOP>";
  static constexpr std::string_view sizeEnd = "</TD><TD ALIGN=MIDDLE VALIGN=TOP>";
  static constexpr std::string_view dateEnd = "</TD><TD>";
  static constexpr std::string_view rowEnd = "</TD></TR>";
};

// For a page of the old style whose text is UTF-8.
inline constexpr std::string_view utf8Declaration =
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">";

// <HTML> up to and with <BODY>, five lines (six with a declaration), each
// ended by CR LF.
void writeHead(OutputWriter& page, std::string_view title, std::string_view backgroundImage,
               std::string_view declaration = {});

// The caption: the title with the date stamp made from the date text (of
// the form "03-05-1996") appended. Raises error 5 when it would grow beyond
// 32,767 bytes.
std::string captionText(const std::string& title, const CalendarDate& today);

// <CENTER><TABLE> and the caption, two lines.
void writeTableStart(OutputWriter& page, std::string_view borderWidth, std::string_view caption);

// A size cell's text as it is given, then the start of the date cell.
void writeSizeCell(OutputWriter& page, std::string_view size);

// A date cell's text as it is given, then the start of the description
// cell; a date is written "MM-DD-YY", as a listing writes it, and no date
// leaves the cell empty.
void writeDateCell(OutputWriter& page, std::string_view date);
void writeDateCell(OutputWriter& page, const std::optional<CalendarDate>& date);

// A link address, the prefix and the name, with each double quote of the
// name written as %22, so that the quote cannot end the attribute; when the
// prefix holds no "/", "?" or "#", each ":" and "&" of the name too (%3A,
// %26), so that the name cannot make the address a scheme.
void writeLinkAddress(OutputWriter& page, std::string_view prefix, std::string_view name);

// The link back, as given: the classic pages write the settings' bytes.
void writeBackLink(OutputWriter& page, std::string_view target, std::string_view text);

// The credit footer, with no line end anywhere.
void writeCreditFooter(OutputWriter& page);

}  // namespace dirlume
