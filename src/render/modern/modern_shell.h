// What every modern page is framed with, a listing's page and the index
// alike: the head with its inline style, the table caption with the date
// stamp, the back link, the credit footer and the inline script.
#pragma once

#include <string_view>

#include "system/output_writer.h"
#include "text/calendar_date.h"

namespace dirlume {

// The search field above a table of files, hidden until the script shows it.
inline constexpr std::string_view modernFilterField =
    "<div class=\"filter\" hidden>"
    "<label for=\"filter\">Search names and descriptions</label>"
    "<input type=\"search\" id=\"filter\" autocomplete=\"off\">"
    "<output id=\"shown\" for=\"filter\" aria-live=\"polite\" aria-atomic=\"true\"></output>"
    "</div>\n";

// The row groups of a listing's table: the files up to the first heading
// in the first <tbody>, and each heading with the files after it in a
// <tbody> of its own, the heading a header cell across the row. Rows and
// groups are written with nothing between them, so that the accessibility
// tree holds the rows alone.
class ModernSections {
 public:
  // Before a heading's row: closes the open group if it holds a row.
  void headingStart(OutputWriter& page) {
    if (rows_ > 0) page.writeText("</tbody><tbody>");
    rows_ = 1;
  }
  void fileStart() { ++rows_; }

 private:
  int rows_ = 0;  // rows written to the open group
};

// <!DOCTYPE html> up to and with <main>. An empty title (or one of blanks)
// would make the page invalid, so the page is then called "File listing".
void writeModernHead(OutputWriter& page, std::string_view language, std::string_view title);

// <caption> with the title as the page's heading and "(Last updated on the
// 5th of March 1996)", the date in a <time>.
void writeModernCaption(OutputWriter& page, std::string_view title, const CalendarDate& today);

// <p class="back"> with the link back; nothing when both are empty.
void writeModernBackLink(OutputWriter& page, std::string_view text, std::string_view target);

// </main>, the credit footer after it, the script and the end of the page.
void writeModernEnd(OutputWriter& page);

// Raises error 5 when the title with the date stamp would grow beyond the
// longest text, as the classic page does.
void checkModernTitle(std::string_view title, const CalendarDate& today);

}  // namespace dirlume
