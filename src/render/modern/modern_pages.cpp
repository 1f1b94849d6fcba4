/*
 * Cuts the held rows of a large area into pages and writes the links between them. PageSplit is
 * told of file and heading rows in the order they are written and keeps only byte offsets into the
 * held rows; parts() turns the recorded breaks into ranges once the last row is in. The number of
 * pages is known only then, so the navigation functions take a finished PageRun and touch no state
 * of PageSplit.
 */
#include "render/modern/modern_pages.h"

#include <algorithm>

#include "render/link_address.h"

namespace dirlume {
namespace {

// The numbers shown on either side of the page's own.
constexpr std::size_t numbersBeside = 2;

// The part of a path after its last "/": a page links to its neighbours by
// name, from beside them.
std::string_view fileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "20,000": a count with its thousands marked.
std::string countText(std::size_t count) {
  std::string digits = std::to_string(count);
  constexpr std::size_t group = 3;
  // Works from the right, so the places still to come keep their index: "1234567" takes a comma at
  // 4, then at 1, and becomes "1,234,567". Stopping at three digits keeps "200" from becoming
  // ",200".
  for (std::size_t at = digits.size(); at > group; at -= group) digits.insert(at - group, 1, ',');
  return digits;
}

void writePageLink(OutputWriter& page, const PageRun& run, std::size_t number, std::string_view rel,
                   std::string_view text) {
  page.writeText("<a href=\"");
  writeLinkPrefix(page, numberedPageAddress(run, number));
  page.writeText("\" rel=\"");
  page.writeText(rel);
  page.writeText("\">");
  page.writeText(text);
  page.writeText("</a>");
}

}  // namespace

// The split is made when a further file arrives, not when a page fills, so no empty page is left
// at the end: at 2 files a page, 5 files give 2, 2 and 1, and 4 give 2 and 2. A pageFiles_ of 0
// never splits.
void PageSplit::fileStart() {
  if (onPage_ == pageFiles_ && pageFiles_ > 0) {
    if (sinceFile_) {
      // Headings since the last file belong to the file to come, so the page ends before the first
      // of them. The bytes from groupEnd to rowStart, between the two row groups, go to neither
      // page.
      breaks_.push_back({sinceFile_->groupEnd, sinceFile_->rowStart, std::nullopt});
    } else {
      const std::size_t here = at();
      // Within a section the two pages meet at one offset, and the later one repeats the open
      // heading. Before any heading section_ is empty, and nothing is repeated.
      breaks_.push_back({here, here, section_});
    }
    filesOnPage_.push_back(onPage_);
    onPage_ = 0;
  }
  ++onPage_;
  ++files_;
  sinceFile_.reset();
}

void PageSplit::heading(const HeadingPlaces& places) {
  // Only the first heading after a file marks a place to cut; headings before the first file mark
  // none, as no page can be full yet. section_ follows every heading.
  if (files_ > 0 && !sinceFile_) sinceFile_ = places;
  section_ = std::pair(places.textStart, places.textEnd);
}

// Each break ends one page and gives the next its start and repeated heading, with filesOnPage_ in
// step with breaks_. The last page runs to bytes_.size(), which does not count bytes still in the
// writer's buffer, so these must be written out first.
PageParts PageSplit::parts() const {
  PageParts parts;
  parts.tableStart = tableStart_;
  parts.rowsStart = rowsStart_;
  std::size_t start = rowsStart_;
  std::optional<std::pair<std::size_t, std::size_t>> continued;
  for (std::size_t at = 0; at < breaks_.size(); ++at) {
    parts.pages.push_back({start, breaks_[at].end, filesOnPage_[at], continued});
    start = breaks_[at].start;
    continued = breaks_[at].continued;
  }
  parts.pages.push_back({start, bytes_.size(), onPage_, continued});
  return parts;
}

std::string numberedPageAddress(const PageRun& run, std::size_t number) {
  return pageAddress(numberedPageName(fileNameOf(run.firstPage), number));
}

// An address left empty tells writeModernHead to leave that link out.
PageNeighbours pageNeighbours(const PageRun& run, std::size_t number) {
  PageNeighbours neighbours;
  if (number > 1) neighbours.previous = numberedPageAddress(run, number - 1);
  if (number < run.pages) neighbours.next = numberedPageAddress(run, number + 1);
  neighbours.place.append("page ").append(countText(number)).append(" of ").append(countText(run.pages));
  return neighbours;
}

std::string pageCountText(std::size_t onPage, std::size_t inArea) {
  std::string text = countText(onPage);
  text.append(onPage == 1 ? " file on this page, " : " files on this page, ");
  text.append(countText(inArea)).append(" in the area");
  return text;
}

void writePageNavigation(OutputWriter& page, const PageRun& run, std::size_t number, std::size_t filesOnPage,
                         PagesPlace place) {
  const bool above = place == PagesPlace::aboveTable;
  page.writeText(above ? "<nav class=\"pages\" aria-label=\"Pages\">" : "<nav class=\"pages\" aria-label=\"Pages, again\">");
  if (above) {
    page.writeText("<p>Page " + countText(number) + " of " + countText(run.pages) + ": " +
                   pageCountText(filesOnPage, run.files) + "</p>");
  }
  page.writeText("<ul>");
  page.writeText("<li>");
  if (number > 1) {
    writePageLink(page, run, number - 1, "prev", "Previous");
  } else {
    page.writeText("<span class=\"none\">Previous</span>");
  }
  page.writeText("</li>");
  // The test keeps page 1 from wrapping below zero and page 2 from starting at 0. Page 5 of 10
  // gives 3 to 7, written as 1, gap, 3 4 5 6 7, gap, 10.
  const std::size_t first = number > numbersBeside ? number - numbersBeside : 1;
  const std::size_t last = std::min(run.pages, number + numbersBeside);
  auto numberItem = [&](std::size_t shown) {
    const std::string text = countText(shown);
    page.writeText("<li><a href=\"");
    writeLinkPrefix(page, numberedPageAddress(run, shown));
    page.writeText(shown == number ? "\" aria-current=\"page\" aria-label=\"Page " : "\" aria-label=\"Page ");
    page.writeText(text);
    page.writeText("\">");
    page.writeText(text);
    page.writeText("</a></li>");
  };
  constexpr std::string_view gap = "<li aria-hidden=\"true\">\xE2\x80\xA6</li>";
  if (first > 1) numberItem(1);
  // A gap stands only where a number is left out: on page 4 the run starts at 2, right after 1.
  if (first > 2) page.writeText(gap);
  for (std::size_t shown = first; shown <= last; ++shown) numberItem(shown);
  if (last + 1 < run.pages) page.writeText(gap);
  if (last < run.pages) numberItem(run.pages);
  page.writeText("<li>");
  if (number < run.pages) {
    writePageLink(page, run, number + 1, "next", "Next");
  } else {
    page.writeText("<span class=\"none\">Next</span>");
  }
  page.writeText("</li></ul></nav>\n");
}

const std::string_view numberedPagesStyle =
    "nav.pages{margin:.75rem 0}nav.pages p{margin:0 0 .25rem}"
    "nav.pages ul{display:flex;flex-wrap:wrap;gap:.25rem;list-style:none;margin:0;padding:0}"
    "nav.pages li{display:flex}"
    "nav.pages a,nav.pages .none{display:inline-block;min-width:1.5rem;min-height:1.5rem;padding:.35rem .6rem;"
    "text-align:center;border:1px solid var(--line);border-radius:.25rem;white-space:nowrap}"
    "nav.pages .none{color:var(--muted)}"
    "nav.pages a[aria-current]{font-weight:bold;text-decoration:none;border-width:2px}"
    "nav.pages a:focus-visible{outline:3px solid var(--link);outline-offset:2px}"
    "tr.continued .continued{font-weight:normal}"
    "@media print{nav.pages{display:none}}";

}  // namespace dirlume
