// The names of a board's own files are file names, not addresses: hostile
// ones ("javascript:...", "new#1.html", "b%41.html", "a:1.html") link to
// exactly the file of that name from every page, list, feed and link back,
// in both page formats.
#include "app/board_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "site/site_file.h"
#include "support/memory_board.h"
#include "support/sample_board.h"

namespace dirlume {
namespace {

const CalendarDate today{2024, 3, 10};

std::string hostileSite(const std::string& format) {
  return "title = \"Hostile\"\n"
         "output = \"www\"\n"
         "format = \"" + format + "\"\n"
         "index = \"b%41.html\"\n"
         "new_page = \"new#1.html\"\n"
         "feed = \"f?d.xml\"\n"
         "base_url = \"https://bbs.example.org/files/\"\n"
         "link_prefix = \"files/\"\n"
         "[[area]]\n"
         "name = \"js\"\n"
         "title = \"Script\"\n"
         "listing = \"js.lst\"\n"
         "page = \"javascript:alert(document.domain)\"\n"
         "[[area]]\n"
         "name = \"colon\"\n"
         "title = \"Colon\"\n"
         "listing = \"colon.lst\"\n"
         "page = \"a:1.html\"\n"
         "[[area]]\n"
         "name = \"amp\"\n"
         "title = \"Amp\"\n"
         "listing = \"amp.lst\"\n"
         "page = \"&#106;avascript&colon;x\\\"y.html\"\n";
}

// Every href of a page or feed, in the order they stand.
std::vector<std::string> linksOf(const std::string& text) {
  static const std::regex href("href=\"([^\"]*)\"", std::regex::icase);
  std::vector<std::string> links;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), href); match != std::sregex_iterator(); ++match) {
    links.push_back((*match)[1]);
  }
  return links;
}

// What a browser finds in an address it is given: a scheme before the first
// ":" when nothing of "/?#" comes first.
bool hasScheme(const std::string& link) {
  const std::size_t colon = link.find(':');
  return colon != std::string::npos && colon < link.find_first_of("/?#");
}

struct Link {
  std::string file;     // in the output folder
  std::string address;  // one of its links
};

class BoardLinks : public testing::TestWithParam<std::string> {};

TEST_P(BoardLinks, HostileNamesLinkToTheirOwnFilesEverywhere) {
  MemoryBoard board;
  const std::string text = hostileSite(GetParam());
  board.write("board.toml", text);
  for (const char* listing : {"js.lst", "colon.lst", "amp.lst"}) {
    board.write(listing, "Area\r\n" + boardFileLine("NEW.ZIP", 24, "03-02-24", "New"));
  }
  const Site site = parseSite(text, "board.toml");
  const BuildReport report = buildBoard({site, board, today, 1, false, nullptr, nullptr});
  ASSERT_EQ(buildExitStatus(report), 0);

  const std::string jsPage = "javascript%3Aalert(document.domain)";
  const std::string ampPage = "%26%23106;avascript%26colon;x%22y.html";
  // The modern new-files page and feed lead to the file's row.
  const std::string row = GetParam() == "modern" ? "#f-NEW.ZIP" : "";
  std::vector<Link> expected = {
      {"b%41.html", jsPage},
      {"b%41.html", "a%3A1.html"},
      {"b%41.html", ampPage},
      {"b%41.html", "new%231.html"},
      {"new#1.html", jsPage + row},
      {"new#1.html", "a%3A1.html" + row},
      {"new#1.html", "b%2541.html"},
      {"javascript:alert(document.domain)", "b%2541.html"},
      {"a:1.html", "b%2541.html"},
      {"f?d.xml", "https://bbs.example.org/files/f%3Fd.xml"},
      {"f?d.xml", "https://bbs.example.org/files/new%231.html"},
  };
  if (!row.empty()) expected.push_back({"f?d.xml", "https://bbs.example.org/files/a%3A1.html" + row});
  for (const Link& link : expected) {
    const std::optional<std::string> file = board.contents("www/" + link.file);
    ASSERT_TRUE(file) << link.file;
    const std::vector<std::string> links = linksOf(*file);
    EXPECT_NE(std::find(links.begin(), links.end(), link.address), links.end()) << link.file << " links to "
                                                                                 << link.address;
  }
  for (const std::string& path : board.paths()) {
    if (!path.starts_with("www/") || path.ends_with(".json") || path.ends_with("state")) continue;
    for (const std::string& link : linksOf(*board.contents(path))) {
      if (!hasScheme(link)) continue;
      EXPECT_TRUE(link.starts_with("https://") || link.starts_with("mailto:")) << path << ": " << link;
    }
  }
  // The lists name the pages as the files they are.
  EXPECT_NE(board.contents("www/site.json")->find("\"page\":\"a:1.html\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, BoardLinks, testing::Values("classic", "modern"));

}  // namespace
}  // namespace dirlume
