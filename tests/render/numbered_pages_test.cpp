// The numbered pages of a large area: their names, where the listing splits
// into pages, and what each page carries (its navigation, its neighbours in
// the head, the heading of a section it begins inside).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/listing_job.h"
#include "render/page_numbers.h"
#include "support/listing_lines.h"
#include "support/memory_files.h"

namespace dirlume {
namespace {

// Checks numberedPageName and numberOfPage as inverses of each other. Page 1 keeps the plain name,
// so reading that name back gives no number, while "utils-12.html" held against "utils.html" gives
// 12. Only a dot in the last part of the path counts as the start of an extension: "a.b/utils"
// becomes "a.b/utils-2", not "a-2.b/utils".
TEST(PageNames, NumberedPagesPutTheirNumberBeforeTheLastDotOfTheName) {
  struct Case {
    std::string page;
    std::size_t number;
    std::string name;
  };
  const Case cases[] = {
      {"utils.html", 1, "utils.html"},       {"utils.html", 2, "utils-2.html"},
      {"utils.html", 12, "utils-12.html"},   {"utils", 3, "utils-3"},
      {"my.files.htm", 2, "my.files-2.htm"}, {"out/a.b/utils.html", 2, "out/a.b/utils-2.html"},
      {"a.b/utils", 2, "a.b/utils-2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberedPageName(c.page, c.number), c.name) << c.page << " " << c.number;
    const std::optional<std::size_t> back = numberOfPage(c.name, c.page);
    EXPECT_EQ(back, c.number > 1 ? std::optional(c.number) : std::nullopt) << c.name;
  }
}

// A name counts only if numberedPageName could have made it for that page. So number 1, a leading
// zero, a sign, trailing characters, another extension and a number too long for a std::size_t are
// each refused, and so is the plain name itself.
TEST(PageNames, OnlyTheAreasOwnNumberedFormIsANumberedPage) {
  // Each name with the page it is held against: none is a numbered page.
  const std::pair<std::string, std::string> others[] = {
      {"utils-1.html", "utils.html"},   {"utils-02.html", "utils.html"}, {"utils-2x.html", "utils.html"},
      {"utils--2.html", "utils.html"},  {"utils-.html", "utils.html"},   {"utils-2.htm", "utils.html"},
      {"utils2.html", "utils.html"},    {"xutils-2.html", "utils.html"}, {"utils-2.html.tmp", "utils.html"},
      {"utils-+2.html", "utils.html"},  {"utils-2.html", "utils"},       {"utils.html", "utils.html"},
      {"utils-99999999999999999999999.html", "utils.html"},
  };
  for (const auto& [name, page] : others) EXPECT_EQ(numberOfPage(name, page), std::nullopt) << name;
}

// The count rounds up, so 11 files at 10 a page need 2 pages, yet an area with no files still has
// 1. A page size of 0 means no splitting. pageOfFile takes an index from 0 and gives a page from
// 1: index 9 is still on page 1, index 10 begins page 2.
TEST(PageNames, FilesMakePagesOfAtMostTheirNumber) {
  EXPECT_EQ(pageCount(0, 10), 1U);
  EXPECT_EQ(pageCount(10, 10), 1U);
  EXPECT_EQ(pageCount(11, 10), 2U);
  EXPECT_EQ(pageCount(20000, 0), 1U);
  EXPECT_EQ(pageOfFile(9, 10), 1U);
  EXPECT_EQ(pageOfFile(10, 10), 2U);
  EXPECT_EQ(pageOfFile(29, 10), 3U);
  EXPECT_EQ(pageOfFile(12345, 0), 1U);
}

// A listing of `files` files named F0000.ZIP on, with a heading before each
// file whose number is in `headingsBefore` and a second description line
// on each in `continued`.
std::string listingOf(int files, const std::vector<int>& headingsBefore, const std::vector<int>& continued = {}) {
  std::string listing;
  for (int at = 0; at < files; ++at) {
    // A number at or past the count of files matches no turn of the outer loop and writes nothing,
    // so a test may pass the same headings for listings of different lengths.
    for (const int heading : headingsBefore) {
      if (heading == at) listing.append("-- Section ").append(std::to_string(at)).append(" --\r\n");
    }
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.ZIP", at);
    listing.append(fileLine(name, "1000", "01-15-02", std::string("File ").append(std::to_string(at)))).append("\r\n");
    for (const int line : continued) {
      // The second line comes straight after its file's own line and before the next heading or
      // file, which is what ties it to that file.
      if (line == at) listing.append(secondaryLine(std::string("more of ").append(std::to_string(at)))).append("\r\n");
    }
  }
  return listing;
}

// Only the page size differs between the tests. With 0 the whole area goes on one page, which
// gives the tests an unsplit page to compare with.
PageSettings pagedSettings(std::size_t pageFiles) {
  PageSettings settings;
  settings.sourceFile = "files.lst";
  settings.outputFile = "out/files.html";
  settings.pageTitle = "Files";
  settings.fileLinkPrefix = "f/";
  settings.backLinkText = "Back";
  settings.backLinkTarget = "index.html";
  settings.format = OutputFormat::modern;
  settings.layout = ListingLayout::pcboard;
  settings.pageFiles = pageFiles;
  return settings;
}

// Runs writePage on a file system in memory and returns what it left there, by name. The listing
// is erased first, so the size of the map is the number of files written. The date is fixed so
// that two runs on one listing can be compared byte for byte.
std::map<std::string, std::string> writtenPages(const PageSettings& settings, const std::string& listing) {
  MemoryFileSystem files;
  files.files[settings.sourceFile] = listing;
  writePage(settings, files, CalendarDate{2002, 2, 1});
  files.files.erase(settings.sourceFile);
  return files.files;
}

// The rows of a page's table in order: "F0003.ZIP" for a file, "# -- Section
// 3 --" for a heading, "# ... (continued)" for a repeated one.
std::vector<std::string> rowsOf(const std::string& page) {
  std::vector<std::string> rows;
  // The search starts at the table's body, which keeps the row of column titles out. In a page
  // with no body both searches find nothing and the result is empty.
  for (std::size_t at = page.find("<tr", page.find("<tbody>")); at != std::string::npos; at = page.find("<tr", at + 1)) {
    const std::size_t end = page.find("</tr>", at);
    const std::string row = page.substr(at, end - at);
    if (row.starts_with("<tr class=\"heading")) {
      // The 10 is the length of the searched text itself, so the heading starts just after the
      // closing bracket of its cell's tag.
      const std::size_t text = row.find("rowgroup\">") + 10;
      std::string heading = "# " + row.substr(text, row.find("</th>") - text);
      // The mark's markup becomes a plain suffix, by which the tests tell a repeated heading from
      // the one that opens its section.
      if (const std::size_t mark = heading.find(" <span class=\"continued\">(continued)</span>"); mark != std::string::npos) {
        heading = heading.substr(0, mark) + " (continued)";
      }
      rows.push_back(heading);
    } else {
      // The name is the text of the row's first link: from the end of the link closing tag's
      // start, the search goes back to the nearest bracket, which ends the opening tag.
      const std::size_t nameEnd = row.find("</a>");
      const std::size_t name = row.rfind('>', nameEnd) + 1;
      std::string file = row.substr(name, nameEnd - name);
      // A file whose description has a second line gets " +", so a continuation that strays to
      // another row or is lost changes the compared rows.
      if (row.find("<br>") != std::string::npos || row.find("more of") != std::string::npos) file += " +";
      rows.push_back(file);
    }
  }
  return rows;
}

TEST(NumberedPages, AListingSplitsIntoPagesOfTheirNumberOfFiles) {
  struct Case {
    std::string what;
    int files;
    std::size_t pageFiles;
    std::vector<int> headings;
    std::vector<int> continued;
    std::vector<std::vector<std::string>> pages;
  };
  // Only files fill a page. With 2 a page and headings before files 0 and 1, the first page has
  // four rows, and the second repeats Section 1 because it begins inside it. A heading that falls
  // exactly between two pages goes to the later one, unmarked, and the earlier page does not end
  // with it.
  const Case cases[] = {
      {"one more than a page", 4, 3, {}, {}, {{"F0000.ZIP", "F0001.ZIP", "F0002.ZIP"}, {"F0003.ZIP"}}},
      {"headings are not counted", 4, 2, {0, 1}, {},
       {{"# -- Section 0 --", "F0000.ZIP", "# -- Section 1 --", "F0001.ZIP"}, {"# -- Section 1 -- (continued)", "F0002.ZIP", "F0003.ZIP"}}},
      {"a heading between pages begins the next", 4, 2, {2}, {},
       {{"F0000.ZIP", "F0001.ZIP"}, {"# -- Section 2 --", "F0002.ZIP", "F0003.ZIP"}}},
      {"a section split across three pages", 5, 2, {0}, {},
       {{"# -- Section 0 --", "F0000.ZIP", "F0001.ZIP"},
        {"# -- Section 0 -- (continued)", "F0002.ZIP", "F0003.ZIP"},
        {"# -- Section 0 -- (continued)", "F0004.ZIP"}}},
      {"continuation lines stay with their file", 3, 1, {}, {0, 1},
       {{"F0000.ZIP +"}, {"F0001.ZIP +"}, {"F0002.ZIP"}}},
  };
  for (const Case& c : cases) {
    const std::map<std::string, std::string> pages =
        writtenPages(pagedSettings(c.pageFiles), listingOf(c.files, c.headings, c.continued));
    // The sizes must be equal, so an extra file fails the case as well as a lacking one. The test
    // stops here or at the check of the name below, before at() could throw for a page that is not
    // there.
    ASSERT_EQ(pages.size(), c.pages.size()) << c.what;
    for (std::size_t number = 1; number <= c.pages.size(); ++number) {
      const std::string name = numberedPageName("out/files.html", number);
      ASSERT_TRUE(pages.contains(name)) << c.what << ": " << name;
      EXPECT_EQ(rowsOf(pages.at(name)), c.pages[number - 1]) << c.what << ", page " << number;
    }
  }
}

// Whatever the page size, splitting may only add repeated headings: with those dropped, the pages
// joined in order must give the rows of the unsplit page. The sizes run from one file a page to
// 10, which is more than the 9 files there are.
TEST(NumberedPages, ThePagesTogetherHoldTheOnePagesRowsInOrder) {
  const std::string listing = listingOf(9, {0, 2, 3, 7}, {1, 3, 8});
  const std::vector<std::string> whole = rowsOf(writtenPages(pagedSettings(0), listing).at("out/files.html"));
  for (std::size_t pageFiles = 1; pageFiles <= 10; ++pageFiles) {
    const std::map<std::string, std::string> pages = writtenPages(pagedSettings(pageFiles), listing);
    EXPECT_EQ(pages.size(), pageCount(9, pageFiles)) << pageFiles;
    std::vector<std::string> joined;
    for (std::size_t number = 1; number <= pages.size(); ++number) {
      std::size_t files = 0;
      for (const std::string& row : rowsOf(pages.at(numberedPageName("out/files.html", number)))) {
        if (row.ends_with(" (continued)")) continue;
        joined.push_back(row);
        if (!row.starts_with("# ")) ++files;
      }
      // Each page but the last is full, and the last takes the rest: 9 files at 4 a page make 3
      // pages, the last with 9 - 2 * 4 = 1 file.
      EXPECT_EQ(files, number < pages.size() ? pageFiles : 9 - (pages.size() - 1) * pageFiles) << pageFiles;
    }
    EXPECT_EQ(joined, whole) << pageFiles;
  }
}

// A page size that the area does not exceed must change nothing: names and bytes equal those of
// the unsplit run, without navigation. Three files at 3 a page is the edge case.
TEST(NumberedPages, AnAreaOfAtMostAPageIsWrittenAsOnePageAlone) {
  for (const int files : {0, 1, 3}) {
    const std::string listing = listingOf(files, {1}, {0});
    const std::map<std::string, std::string> one = writtenPages(pagedSettings(0), listing);
    const std::map<std::string, std::string> paged = writtenPages(pagedSettings(3), listing);
    EXPECT_EQ(paged, one) << files << " files";
    EXPECT_EQ(one.at("out/files.html").find("<nav"), std::string::npos);
  }
}

TEST(NumberedPages, EachPageLinksItsNeighboursAndMarksItself) {
  const std::map<std::string, std::string> pages = writtenPages(pagedSettings(2), listingOf(5, {}));
  struct Expected {
    std::string name;
    std::string title;
    std::string head;       // the links to its neighbours in the head
    std::string count;
    std::string previous;   // the navigation's first item
    std::string next;       // and its last
  };
  // Five files at 2 a page give a first, a middle and a last page. Where a neighbour is lacking,
  // the navigation keeps its item as plain text instead of a link. Links carry no directory, as
  // the pages lie side by side.
  const Expected expected[] = {
      {"out/files.html", "<title>Files (page 1 of 3)</title>", "<link rel=\"next\" href=\"files-2.html\">\n<style>", "Page 1 of 3: 2 files on this page, 5 in the area",
       "<li><span class=\"none\">Previous</span></li>", "<li><a href=\"files-2.html\" rel=\"next\">Next</a></li>"},
      {"out/files-2.html", "<title>Files (page 2 of 3)</title>", "<link rel=\"prev\" href=\"files.html\">\n<link rel=\"next\" href=\"files-3.html\">\n<style>",
       "Page 2 of 3: 2 files on this page, 5 in the area", "<li><a href=\"files.html\" rel=\"prev\">Previous</a></li>",
       "<li><a href=\"files-3.html\" rel=\"next\">Next</a></li>"},
      {"out/files-3.html", "<title>Files (page 3 of 3)</title>", "<link rel=\"prev\" href=\"files-2.html\">\n<style>", "Page 3 of 3: 1 file on this page, 5 in the area",
       "<li><a href=\"files-2.html\" rel=\"prev\">Previous</a></li>", "<li><span class=\"none\">Next</span></li>"},
  };
  for (const Expected& page : expected) {
    const std::string& text = pages.at(page.name);
    EXPECT_NE(text.find(page.title), std::string::npos) << page.name;
    EXPECT_NE(text.find(page.head), std::string::npos) << page.name;
    EXPECT_NE(text.find("<nav class=\"pages\" aria-label=\"Pages\"><p>" + page.count + "</p><ul>" + page.previous),
              std::string::npos)
        << page.name;
    EXPECT_NE(text.find(page.next + "</ul></nav>\n<p class=\"back\">"), std::string::npos) << page.name;
    // The loop variable is a reference into the array, so the pointer difference is the row's
    // index, and one more is its page number. Looping by value would break this.
    const std::string own = numberedPageName("files.html", static_cast<std::size_t>(&page - expected) + 1);
    EXPECT_NE(text.find("<a href=\"" + own + "\" aria-current=\"page\""), std::string::npos) << page.name;
    // The table follows the navigation, and the bottom one follows the table.
    EXPECT_LT(text.find("aria-label=\"Pages\""), text.find("<table"));
    EXPECT_GT(text.find("aria-label=\"Pages, again\""), text.find("</table>"));
  }
}

TEST(NumberedPages, ANavigationOfManyPagesShowsTheEndsAndThePagesNearby) {
  const std::map<std::string, std::string> pages = writtenPages(pagedSettings(1), listingOf(12, {}));
  const std::string& page = pages.at("out/files-6.html");
  const std::size_t start = page.find("<nav");
  std::string shown;
  // Walks the items of the first navigation only, up to its end, so the one below the table adds
  // nothing. An item's text starts after two tags, its own and that of the link or span inside.
  // Items hidden from screen readers are the gaps.
  for (std::size_t at = page.find("<li", start); at < page.find("</nav>", start); at = page.find("<li", at + 1)) {
    const std::size_t text = page.find('>', page.find('>', at) + 1) + 1;
    const std::string item = page.substr(at, page.find("</li>", at) - at);
    shown += item.find("aria-hidden") != std::string::npos ? "… " : page.substr(text, page.find('<', text) - text) + " ";
  }
  // From page 6 of 12, two pages show on either side, 4 to 8, along with the first and the last,
  // and a gap stands for the pages 2 to 3 and 9 to 11.
  EXPECT_EQ(shown, "Previous 1 … 4 5 6 7 8 … 12 Next ");
}

}  // namespace
}  // namespace dirlume
