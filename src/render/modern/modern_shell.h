// What every modern page is framed with, a listing's page and the index
// alike: the head with its inline style, the table caption with the date
// stamp, the back link, the credit footer and the inline script.
#pragma once

#include <string>
#include <string_view>

#include "render/board_links.h"
#include "render/board_search.h"
#include "system/output_writer.h"
#include "text/calendar_date.h"

namespace dirlume {

// The search field above a table of files, hidden until the script shows
// it; with the board's search page, a link to it after the field, which
// the script makes carry the words typed.
void writeModernFilter(OutputWriter& page, const BoardSearch& search);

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

// <table id="ID" style="--titles:12.40em">: a board page's table, which
// knows its rows before it is written, with the width of its widest area
// title (titleWidth, in hundredths of an em; at most widestTitleColumn),
// which the style makes the column of titles as wide as.
void writeTitledTable(OutputWriter& page, std::string_view id, std::size_t widestTitle);

// Where a numbered page of an area stands: the addresses of the pages
// before and after it (empty where there is none), and its place among
// them ("page 2 of 10"), which its title carries so that each page's
// title tells it from the others.
struct PageNeighbours {
  std::string previous;
  std::string next;
  std::string place = {};
};

// <!DOCTYPE html> up to and with <main>. An empty title (or one of blanks)
// would make the page invalid, so the page is then called "File listing".
// With a feed, the head links to it as the page's Atom alternate, so that
// browsers and feed readers find it; with `search.description`, it links
// the board's OpenSearch description. `extraStyle` follows the modern style.
// A numbered page links its neighbours as rel="prev" and rel="next",
// and its title ends with its place: "Files (page 2 of 10)".
void writeModernHead(OutputWriter& page, std::string_view language, std::string_view title,
                     std::string_view feed = {}, const BoardSearch& search = {}, std::string_view extraStyle = {},
                     const PageNeighbours& neighbours = {});

// <caption> with the title as the page's heading and "(Last updated on the
// 5th of March 1996)", the date in a <time>.
void writeModernCaption(OutputWriter& page, std::string_view title, const CalendarDate& today);

// <p class="back"> with the link back; nothing when both are empty.
void writeModernBackLink(OutputWriter& page, std::string_view text, std::string_view target);

// The visible link to the board's feed: "<a ...>Atom feed</a>".
void writeModernFeedLink(OutputWriter& page, std::string_view feed);

// </main>, then the footer after it: the board's line (its name linked to
// its address) when it has one, then the program's credit in one short
// line; the script and the end of the page.
void writeModernEnd(OutputWriter& page, const BoardLinks& board = {});
// The footer alone, for a page with a script of its own.
void writeModernFooter(OutputWriter& page, const BoardLinks& board = {});

// Raises error 5 when the title with the date stamp would grow beyond the
// longest text, as the classic page does.
void checkModernTitle(std::string_view title, const CalendarDate& today);

}  // namespace dirlume
