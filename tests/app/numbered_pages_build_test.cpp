// A board whose area takes numbered pages, built in memory: every link to a
// row goes to the page that holds it, and the pages an area no longer has
// are removed, nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/board_build.h"
#include "site/site_file.h"
#include "support/memory_board.h"
#include "support/memory_folders.h"
#include "support/sample_board.h"

namespace dirlume {
namespace {

const CalendarDate today{2024, 3, 10};

// Utilities, of `files` files F0.ZIP on, two a page; a files folder for it;
// and two areas of one page, the second's page named as a numbered page of
// the first's would be.
std::string siteText() {
  return "title = \"Lantern Room\"\noutput = \"www\"\nformat = \"modern\"\nlink_prefix = \"files/{name}/\"\n"
         "header_lines = 1\nbase_url = \"https://bbs.example.org/\"\n"
         "[[area]]\nname = \"utils\"\ntitle = \"Utilities\"\nlisting = \"utils.lst\"\nfiles = \"dl/utils\"\n"
         "page_files = 2\n"
         "[[area]]\nname = \"games\"\ntitle = \"Games\"\nlisting = \"games.lst\"\npage_files = 0\n"
         "[[area]]\nname = \"more\"\ntitle = \"More\"\nlisting = \"games.lst\"\npage = \"games-2.html\"\n";
}

// "F3.ZIP" (appended, not joined with +, which GCC 12 warns of wrongly).
std::string fileName(int at) { return std::string("F").append(std::to_string(at)).append(".ZIP"); }

std::string utilsListing(int files) {
  std::string listing = "Utilities\r\n";
  for (int at = 0; at < files; ++at) {
    listing.append(boardFileLine(fileName(at), 1000 + at, "03-02-24", std::string("File ").append(std::to_string(at))));
  }
  return listing;
}

struct Board {
  MemoryBoard disk;
  MemoryAreaFolders folders;
  std::string text;
  Site site;

  explicit Board(int files, std::string siteFile = siteText())
      : text(std::move(siteFile)), site(parseSite(text, "board.toml")) {
    disk.write("board.toml", text);
    disk.write("utils.lst", utilsListing(files));
    disk.write("games.lst", "Games\r\n" + boardFileLine("DOOM.ZIP", 2048, "12-31-93", "Doom"));
    for (int at = 0; at < files; ++at) folders.put("dl/utils", fileName(at), 1000 + at, 0);
  }
  BuildReport build() { return buildBoard({site, disk, today, 1, false, nullptr, nullptr, nullptr, &folders}); }
  bool holds(const std::string& path, const std::string& text) {
    const auto bytes = disk.contents("www/" + path);
    return bytes && bytes->find(text) != std::string::npos;
  }
  std::vector<std::string> pages() {
    std::vector<std::string> names;
    for (const std::string& path : disk.paths()) {
      if (path.starts_with("www/") && path.ends_with(".html") && path.find('/', 4) == std::string::npos) {
        names.push_back(path.substr(4));
      }
    }
    return names;
  }
};

TEST(NumberedPagesBuild, EveryLinkToARowGoesToThePageThatHoldsIt) {
  Board board(5);
  ASSERT_EQ(buildExitStatus(board.build()), 0);
  EXPECT_EQ(board.pages(), (std::vector<std::string>{"games-2.html", "games.html", "index.html", "new.html",
                                                      "search.html", "utils-2.html", "utils-3.html", "utils.html"}));
  struct Link {
    std::string file;  // where it stands
    std::string text;
  };
  const Link links[] = {
      {"utils.json", "\"permalink\":\"utils.html#f-F1.ZIP\""},
      {"utils.json", "\"permalink\":\"utils-2.html#f-F2.ZIP\""},
      {"utils.json", "\"permalink\":\"utils-3.html#f-F4.ZIP\""},
      {"utils/F4.ZIP.html", "<a href=\"../utils-3.html#f-F4.ZIP\">Back to Utilities</a>"},
      {"utils/F0.ZIP.html", "<a href=\"../utils.html#f-F0.ZIP\">Back to Utilities</a>"},
      {"utils-3.html", "<tr id=\"f-F4.ZIP\">"},
      // The search's list of areas gives each area's files a page, which
      // its results link by.
      {"search/areas.js", "[\"utils\",\"Utilities\",\"utils.html\",5,0,0,2]"},
      {"search/areas.js", "[\"games\",\"Games\",\"games.html\",1,0,5,0]"},
  };
  for (const Link& link : links) EXPECT_TRUE(board.holds(link.file, link.text)) << link.file << ": " << link.text;

  // The new-files page and the feed lead to the row, as the area's record
  // keeps it: also once the area is skipped as up to date and another
  // area's change writes them again.
  const Link newLinks[] = {
      {"new.html", "<td class=\"area\"><a href=\"utils-3.html#f-F4.ZIP\">Utilities</a>"},
      {"new.html", "<td class=\"area\"><a href=\"utils.html#f-F0.ZIP\">Utilities</a>"},
      {"new.xml", "<link rel=\"related\" type=\"text/html\" href=\"https://bbs.example.org/utils-3.html#f-F4.ZIP\"/>"},
      {"new.xml", "<link rel=\"related\" type=\"text/html\" href=\"https://bbs.example.org/utils-2.html#f-F2.ZIP\"/>"},
  };
  for (const Link& link : newLinks) EXPECT_TRUE(board.holds(link.file, link.text)) << link.file << ": " << link.text;
  board.disk.write("games.lst", "Games\r\n" + boardFileLine("QUAKE.ZIP", 4096, "03-05-24", "Quake"));
  const BuildReport again = board.build();
  ASSERT_EQ(again.areas[0].outcome, AreaOutcome::skipped);
  EXPECT_TRUE(board.holds("new.html", "QUAKE.ZIP"));
  for (const Link& link : newLinks) EXPECT_TRUE(board.holds(link.file, link.text)) << "again: " << link.text;
}

TEST(NumberedPagesBuild, ThePagesAnAreaNoLongerHasAreRemovedAndNothingElse) {
  Board board(5);
  ASSERT_EQ(buildExitStatus(board.build()), 0);
  // Files of names near the numbered pages', which are none of them.
  for (const char* other : {"www/utils-03.html", "www/utils-4.htm", "www/utils-x.html", "www/sub/utils-3.html"}) {
    board.disk.write(other, "kept");
  }
  // What a killed build left of numbered pages' temporary files, of pages
  // the area has and of more than it had; and hidden names that are none.
  for (const char* leftover : {"www/.utils-2.html.Ab3dE9", "www/.utils-9.html.x0Y1z2"}) board.disk.write(leftover, "half");
  for (const char* other : {"www/.utils-9.html.toolong7", "www/.utils-9.html.a-b_cd", "www/.notes-2.html.Ab3dE9"}) {
    board.disk.write(other, "kept");
  }
  // Up to date: skipped, and its pages stay; the leftovers are removed.
  ASSERT_EQ(buildExitStatus(board.build()), 0);
  EXPECT_TRUE(board.holds("utils-3.html", "f-F4.ZIP"));
  const std::vector<std::string> left = board.disk.paths();
  for (const char* leftover : {"www/.utils-2.html.Ab3dE9", "www/.utils-9.html.x0Y1z2"}) {
    EXPECT_EQ(std::find(left.begin(), left.end(), leftover), left.end()) << leftover;
  }
  for (const char* other : {".utils-9.html.toolong7", ".utils-9.html.a-b_cd", ".notes-2.html.Ab3dE9"}) {
    EXPECT_TRUE(board.holds(other, "kept")) << other;
  }

  board.disk.write("utils.lst", utilsListing(3));
  ASSERT_EQ(buildExitStatus(board.build()), 0);
  EXPECT_EQ(board.pages(), (std::vector<std::string>{"games-2.html", "games.html", "index.html", "new.html",
                                                      "search.html", "utils-03.html", "utils-2.html", "utils-x.html",
                                                      "utils.html"}));
  EXPECT_TRUE(board.holds("utils-4.htm", "kept"));
  EXPECT_TRUE(board.holds("sub/utils-3.html", "kept"));
  EXPECT_TRUE(board.holds("utils-2.html", "<link rel=\"prev\" href=\"utils.html\">\n<style>"));
  EXPECT_FALSE(board.holds("utils-2.html", "utils-3.html"));
}

// Pages named without a dot, or with more than one:
// their numbered pages an area no longer has go too, and nothing else.
TEST(NumberedPagesBuild, ThePagesNoLongerHadOfAnyPageNameAreRemoved) {
  const std::string site =
      "title = \"Lantern Room\"\noutput = \"www\"\nformat = \"modern\"\nlink_prefix = \"files/{name}/\"\n"
      "header_lines = 1\npage_files = 2\n"
      "[[area]]\nname = \"plain\"\ntitle = \"Plain\"\nlisting = \"utils.lst\"\npage = \"plain\"\n"
      "[[area]]\nname = \"dots\"\ntitle = \"Dots\"\nlisting = \"utils.lst\"\npage = \"v1.0.page.html\"\n";
  Board board(5, site);
  ASSERT_EQ(buildExitStatus(board.build()), 0);
  for (const char* page : {"www/plain-3", "www/v1.0.page-3.html"}) {
    EXPECT_TRUE(board.disk.contents(page).has_value()) << page;
  }
  for (const char* other : {"www/plain-3.html", "www/v1-3.0.page.html", "www/plain-03", "www/plain-x3"}) {
    board.disk.write(other, "kept");
  }
  board.disk.write("utils.lst", utilsListing(3));
  ASSERT_EQ(buildExitStatus(board.build()), 0);
  for (const char* gone : {"www/plain-3", "www/v1.0.page-3.html"}) {
    EXPECT_FALSE(board.disk.contents(gone).has_value()) << gone;
  }
  for (const char* kept : {"www/plain-2", "www/v1.0.page-2.html"}) {
    EXPECT_TRUE(board.disk.contents(kept).has_value()) << kept;
  }
  for (const char* other : {"plain-3.html", "v1-3.0.page.html", "plain-03", "plain-x3"}) {
    EXPECT_TRUE(board.holds(other, "kept")) << other;
  }
}

}  // namespace
}  // namespace dirlume
