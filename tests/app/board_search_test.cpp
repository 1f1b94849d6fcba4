// The board's search as a build writes it, on a board in memory: the page,
// the index and the OpenSearch description with the links to them, and
// after one listing changed, only what that area touches written again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "app/board_build.h"
#include "render/search/search_index.h"
#include "site/site_file.h"
#include "support/memory_board.h"
#include "support/sample_board.h"

namespace dirlume {
namespace {

// Runs whole builds against a MemoryBoard and judges them by the build report and by what then
// stands in the output folder. setUp puts the two listings on the board, build runs one job over
// it, and searchFiles and holds read the result back. A board keeps its files from one build to
// the next, so the tests that build twice change, remove or break something in between and check
// how the second build answers. Word shard names are worked out with searchBucket, so the tests
// need not know the bucket numbers.
const CalendarDate today{2024, 3, 10};

const std::string utilsListing = "Utilities\r\n" + boardFileLine("ARJ.EXE", 1000, "01-15-96", "Packer") +
                                 boardFileLine("PKZ.ZIP", 24, "03-02-24", "Zip");
const std::string gamesListing = "Games\r\n" + boardFileLine("DOOM.ZIP", 2048, "12-31-93", "Doom");

// The extra keys go in front because in TOML a key after an [[area]] header belongs to that area,
// not to the board.
Site modernSite(const std::string& more = "") {
  return parseSite(more + modernSampleSiteText, "board.toml");
}

// board.toml can stay empty because the settings reach the build through the parsed Site. The
// board comes back by reference so that the call can stand inside a call of build.
MemoryBoard& setUp(MemoryBoard& board) {
  board.write("board.toml", "");
  board.write("utils.lst", utilsListing);
  board.write("games.lst", gamesListing);
  return board;
}

// The word shard that words beginning with `key` are in.
std::string wordShard(std::string_view key) { return std::string("www/search/w-").append(std::to_string(searchBucket(key))).append(".js"); }

// The shard of the records of the first group of areas: the sample's two
// areas, utils and games, are one group unless utils ends it.
std::string recordShard() { return "www/search/r-utils.0.js"; }

// One job takes the areas one after the other, and no stop flag is passed; the tests that need
// either call buildBoard themselves.
BuildReport build(MemoryBoard& board, const Site& site) { return buildBoard({site, board, today, 1, false}); }

// Every file of the search folder with its time.
std::map<std::string, std::int64_t> searchFiles(MemoryBoard& board) {
  // The map is sorted by path, so lists made by walking it have a fixed order and can be compared
  // whole.
  std::map<std::string, std::int64_t> files;
  for (const std::string& path : board.paths()) {
    // The slash at the end keeps www/search.html out, while files in deeper folders such as
    // www/search/sub are taken in.
    if (path.starts_with("www/search/")) files[path] = board.fileTime(path)->modifiedNanoseconds;
  }
  return files;
}

// A missing file gives false just as a missing text does, so a false answer does not show that the
// file exists.
bool holds(MemoryBoard& board, const std::string& path, const std::string& text) {
  const auto bytes = board.contents(path);
  return bytes && bytes->find(text) != std::string::npos;
}

TEST(BoardSearch, AModernBoardGetsItsSearchAndEveryPageLinksIt) {
  MemoryBoard board;
  const BuildReport report = build(setUp(board), modernSite("base_url = \"https://bbs.example.org/\"\n"));
  ASSERT_EQ(buildExitStatus(report), 0);
  // The vectors are compared in order. The index's own files are not in this list; they are
  // counted in searchFilesWritten.
  EXPECT_EQ(report.written, (std::vector<std::string>{"www/new.html", "www/new.xml", "www/site.json",
                                                      "www/search.html", "www/opensearch.xml", "www/index.html"}));
  const auto files = searchFiles(board);
  // The keys are the first two letters of words in the listings: Packer, DOOM and ARJ.
  for (const std::string& path : {std::string("www/search/areas.js"), recordShard(), wordShard("pa"),
                                  wordShard("do"), wordShard("ar")}) {
    EXPECT_TRUE(files.contains(path)) << path;
  }
  // The board had no search folder before this first build, so the number of files written must
  // equal the number found.
  EXPECT_EQ(report.searchFilesWritten, static_cast<int>(files.size())) << "the index and nothing else";
  const std::string headLink =
      "<link rel=\"search\" type=\"application/opensearchdescription+xml\" title=\"Lantern Room\" "
      "href=\"opensearch.xml\">";
  for (const char* page : {"www/utils.html", "www/new.html", "www/index.html", "www/search.html"}) {
    EXPECT_TRUE(holds(board, page, headLink)) << page;
  }
  EXPECT_TRUE(holds(board, "www/utils.html",
                    "</output><a id=\"board-search\" href=\"search.html\">Search the whole board</a></div>"));
  EXPECT_TRUE(holds(board, "www/index.html", "<a href=\"search.html\">Search the whole board</a>"));
  EXPECT_TRUE(holds(board, "www/opensearch.xml", "template=\"https://bbs.example.org/search.html?q={searchTerms}\""));
  EXPECT_TRUE(holds(board, "www/utils.json", "\"permalink\":\"utils.html#f-ARJ.EXE\""));
}

// Without base_url the search page and the links to it remain; the description and the head link
// that names it are what drop out.
TEST(BoardSearch, WithoutAnAddressNoDescriptionAndWithoutTheKeyOrOnAClassicBoardNoSearch) {
  MemoryBoard modern;
  build(setUp(modern), modernSite());
  EXPECT_TRUE(modern.contents("www/search.html").has_value());
  EXPECT_FALSE(modern.contents("www/opensearch.xml").has_value());
  EXPECT_FALSE(holds(modern, "www/utils.html", "<link rel=\"search\""));
  EXPECT_TRUE(holds(modern, "www/utils.html", "id=\"board-search\""));

  struct Case {
    const char* what;
    Site site;
  };
  // Both cases have a base_url, so a missing description here comes from the switched-off search
  // or the classic format and not from the missing address.
  const Case cases[] = {{"search = false", modernSite("search = false\nbase_url = \"https://bbs.example.org/\"\n")},
                        {"classic", parseSite("base_url = \"https://bbs.example.org/\"\n" + sampleSiteText, "board.toml")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryBoard board;
    build(setUp(board), c.site);
    EXPECT_TRUE(searchFiles(board).empty());
    EXPECT_FALSE(board.contents("www/search.html").has_value());
    EXPECT_FALSE(board.contents("www/opensearch.xml").has_value());
    EXPECT_FALSE(holds(board, "www/utils.html", "search.html"));
  }
  MemoryBoard classic;
  build(setUp(classic), cases[1].site);
  EXPECT_FALSE(holds(classic, "www/utils.json", "permalink")) << "a classic page's rows have no ids";
}

// Times and bytes are both compared: a shard rewritten with the same bytes would show up in its
// time alone. Since areas.js is in neither expected list, it must keep its old time too.
TEST(BoardSearch, AfterOneListingChangedOnlyTheShardsItTouchesAreWritten) {
  const Site site = modernSite();
  MemoryBoard board;
  ASSERT_EQ(buildExitStatus(build(setUp(board), site)), 0);
  const auto before = searchFiles(board);
  std::map<std::string, std::string> bytesBefore;
  for (const auto& [path, time] : before) bytesBefore[path] = *board.contents(path);

  // "Packer" becomes "Pager": a word of the same shard.
  board.write("utils.lst", "Utilities\r\n" + boardFileLine("ARJ.EXE", 1000, "01-15-96", "Pager") +
                               boardFileLine("PKZ.ZIP", 24, "03-02-24", "Zip"));
  const BuildReport report = build(board, site);
  ASSERT_EQ(report.areas.size(), 2U);
  EXPECT_EQ(report.areas[0].outcome, AreaOutcome::written);
  EXPECT_EQ(report.areas[1].outcome, AreaOutcome::skipped) << "the games' index is not made again";

  const auto after = searchFiles(board);
  std::vector<std::string> timeChanged;
  std::vector<std::string> bytesChanged;
  for (const auto& [path, time] : after) {
    if (!before.contains(path) || before.at(path) != time) timeChanged.push_back(path);
    if (!bytesBefore.contains(path) || bytesBefore.at(path) != *board.contents(path)) bytesChanged.push_back(path);
  }
  // In path order, as the map is walked: r-utils.0.js sorts before any w- file. The record shard
  // changes with the description, and the shard for "pa" loses packer and gains pager.
  const std::vector<std::string> touched = {recordShard(), wordShard("pa")};
  EXPECT_EQ(timeChanged, touched);
  EXPECT_EQ(bytesChanged, touched);
  EXPECT_EQ(report.searchFilesWritten, 2);
  EXPECT_TRUE(holds(board, wordShard("pa"), "pager 00"));
}

// Areas read and made ready on many threads at once, in any order, give
// the index of one job: the areas in the site's order, the words in the
// order first met.
TEST(BoardSearch, ManyJobsGiveTheIndexOfOne) {
  constexpr int areas = 24;
  std::string text = "title = \"Lantern Room\"\noutput = \"www\"\nformat = \"modern\"\nheader_lines = 1\n"
                     "link_prefix = \"files/{name}/\"\n";
  for (int area = 0; area < areas; ++area) {
    const std::string name = std::string("a").append(std::to_string(area));
    text.append("[[area]]\nname = \"").append(name).append("\"\ntitle = \"Area\"\nlisting = \"").append(name);
    text.append(".lst\"\n");
  }
  const Site site = parseSite(text, "board.toml");
  std::map<std::string, std::string> index[2];
  for (const unsigned jobs : {1U, 4U}) {
    MemoryBoard board;
    board.write("board.toml", "");
    for (int area = 0; area < areas; ++area) {
      std::string listing = "Area\r\n";
      // Words met first in later areas, and words of every area.
      for (int file = 0; file <= area % 5; ++file) {
        // For area 9 this gives "common w2 x9": common is in all areas, w2 is shared with areas 2,
        // 16 and 23, and x9 belongs to area 9 alone. A merge that depended on which thread
        // finished first would show in the shared words.
        const std::string description =
            std::string("common w").append(std::to_string(area % 7)).append(" x").append(std::to_string(area));
        // The file number stays below 5, so area * 10 + file never repeats a name: area 9 has F90
        // to F94.
        listing += boardFileLine(std::string("F").append(std::to_string(area * 10 + file)).append(".ZIP"), 10 + file,
                                 "01-15-96", description);
      }
      board.write(std::string("a").append(std::to_string(area)).append(".lst"), listing);
    }
    ASSERT_EQ(buildExitStatus(buildBoard({site, board, today, jobs, false})), 0);
    for (const auto& [path, time] : searchFiles(board)) index[jobs == 1 ? 0 : 1][path] = *board.contents(path);
  }
  // Two empty indexes would also be equal, so the comparison below needs this check to mean
  // something.
  EXPECT_GT(index[0].size(), 3U);
  EXPECT_EQ(index[0], index[1]);
}

// Every shard is durable and its folder synced before areas.js, which
// names them, is written; a shard that cannot be put in place, or a
// search folder that cannot be synced, is the build's failure and is
// written by the next build.
TEST(BoardSearch, TheShardsAreInPlaceBeforeTheirListAndTheirFailuresAreTheBuilds) {
  const Site site = modernSite();
  {
    MemoryBoard board;
    ASSERT_EQ(buildExitStatus(build(setUp(board), site)), 0);
    const std::vector<std::string> log = board.commitLog();
    // An entry that is not in the log gives log.size(), which the checks with LT below then turn
    // into a failure.
    const auto at = [&](const std::string& entry) { return std::ranges::find(log, entry) - log.begin(); };
    const auto listAt = at("committed www/search/areas.js");
    ASSERT_LT(listAt, static_cast<std::ptrdiff_t>(log.size()));
    // Searches backwards from the entry just before areas.js was committed, to find the last
    // folder sync ahead of it. With 10 entries and areas.js at 7, rbegin + 3 is entry 6.
    const auto syncedAt = std::find(log.rbegin() + static_cast<std::ptrdiff_t>(log.size()) - listAt, log.rend(),
                                    "synced www/search");
    ASSERT_NE(syncedAt, log.rend()) << "the folder synced before areas.js";
    // Turns the reverse iterator back into a forward position: a sync at entry 5 is 6 steps from
    // rend, and one less gives 5.
    const auto folderSyncAt = log.rend() - syncedAt - 1;
    for (const auto& [path, time] : searchFiles(board)) {
      if (path == "www/search/areas.js") continue;
      EXPECT_LT(at("placed " + path), folderSyncAt) << path;
    }
  }
  constexpr int failing = 28;
  // Three places to fail: a record shard, a word shard (PKZ.ZIP gives the "pk") and the sync of
  // the folder itself. The error number must come back both as the exit status and in the failure.
  for (const std::string& what : {recordShard(), wordShard("pk"), std::string("www/search")}) {
    SCOPED_TRACE(what);
    MemoryBoard board;
    setUp(board);
    if (what == "www/search") {
      board.failSyncingFolder(what, failing);
    } else {
      board.failCommitting(what, failing);
    }
    const BuildReport report = build(board, site);
    EXPECT_EQ(buildExitStatus(report), failing);
    EXPECT_TRUE(std::ranges::any_of(report.boardFailures, [&](const AreaResult& failure) {
      return failure.errorNumber == failing && failure.subject.starts_with(what);
    }));
    // No listing changes between the two builds, so the second has to notice by itself that the
    // index was left unfinished.
    board.heal(what);
    ASSERT_EQ(buildExitStatus(build(board, site)), 0);
    // The folder is not a file with contents to look up, so for it the exit status is the whole
    // check.
    if (what != "www/search") {
      EXPECT_TRUE(board.contents(what).has_value());
    }
  }
}

// Unchanged listings must not be enough to leave the index alone: the build has to look for the
// output files too, and restore a lost one while both areas stay skipped.
TEST(BoardSearch, TheSearchPageOrItsIndexLostIsWrittenAgainWithoutConvertingAnArea) {
  for (const char* lost : {"www/search.html", "www/search/areas.js", "www/search/r-utils.0.js"}) {
    SCOPED_TRACE(lost);
    const Site site = modernSite();
    MemoryBoard board;
    build(setUp(board), site);
    board.remove(lost);
    const BuildReport report = build(board, site);
    EXPECT_EQ(report.areas[0].outcome, AreaOutcome::skipped);
    EXPECT_EQ(report.areas[1].outcome, AreaOutcome::skipped);
    EXPECT_TRUE(board.contents(lost).has_value());
  }
}

TEST(BoardSearch, ASkippedAreaIsReadFromItsJsonListOrConvertedAgainWhenThatCannotBeRead) {
  const Site site = modernSite();
  MemoryBoard board;
  build(setUp(board), site);
  const auto before = searchFiles(board);
  std::map<std::string, std::string> bytesBefore;
  for (const auto& [path, time] : before) bytesBefore[path] = *board.contents(path);

  // The index lost: made again from the areas' lists, the same.
  board.remove("www/search/areas.js");
  board.remove(wordShard("do"));
  BuildReport report = build(board, site);
  EXPECT_EQ(report.areas[0].outcome, AreaOutcome::skipped);
  EXPECT_EQ(report.areas[1].outcome, AreaOutcome::skipped);
  // A file that is still missing compares unequal to its old bytes, so this also proves that the
  // two removed files are back.
  for (const auto& [path, bytes] : bytesBefore) EXPECT_EQ(board.contents(path), bytes) << path;

  // utils changed, and games' list is no list: games is converted again.
  board.write("utils.lst", utilsListing + boardFileLine("NEW.ZIP", 5, "03-02-24", "New"));
  board.write("www/games.json", "{\"files\":");
  report = build(board, site);
  EXPECT_EQ(report.areas[0].outcome, AreaOutcome::written);
  EXPECT_EQ(report.areas[1].outcome, AreaOutcome::written);
  EXPECT_TRUE(holds(board, wordShard("do"), "doom 1"));
  EXPECT_TRUE(holds(board, wordShard("ne"), "new 05"));
}

TEST(BoardSearch, TheShardsAnIndexNoLongerHasAreRemovedAndNoOtherFile) {
  MemoryBoard board;
  setUp(board);
  board.write("bulk.lst", "Bulk\r\n" + boardFileLine("XYZZY.ZIP", 1, "01-01-99", "Quux"));
  // bulk the first area, so that its group's shard is named after it.
  std::string threeText = modernSampleSiteText;
  // Inserted before the first [[area]], so the board's own keys stay above all areas.
  threeText.insert(threeText.find("[[area]]"), "[[area]]\nname = \"bulk\"\ntitle = \"Bulk\"\nlisting = \"bulk.lst\"\n");
  const Site three = parseSite(threeText, "board.toml");
  ASSERT_EQ(buildExitStatus(build(board, three)), 0);
  ASSERT_TRUE(board.contents("www/search/r-bulk.0.js").has_value()) << "bulk begins the first group";
  // What an older build left, and what is not the index's.
  for (const char* kept : {"www/search/notes.md", "www/search/w-x.js", "www/search/sub/w-3.js"}) board.write(kept, "x");
  for (const char* old : {"www/search/utils.txt", "www/search/r-utils-0.js"}) board.write(old, "old");

  // The same board built without bulk: its shard from the first build is now left over, and utils
  // begins the first group again.
  const Site two = modernSite();
  const BuildReport second = build(board, two);
  ASSERT_EQ(buildExitStatus(second), 0);
  const auto files = searchFiles(board);
  EXPECT_FALSE(files.contains("www/search/r-bulk.0.js"));
  EXPECT_FALSE(files.contains("www/search/utils.txt"));
  EXPECT_FALSE(files.contains("www/search/r-utils-0.js"));
  for (const char* kept : {"www/search/notes.md", "www/search/w-x.js", "www/search/sub/w-3.js"}) {
    EXPECT_TRUE(files.contains(kept)) << kept;
  }
  EXPECT_TRUE(files.contains(recordShard()));
  EXPECT_FALSE(holds(board, "www/search/areas.js", "bulk"));
}

TEST(BoardSearch, AfterAStopTheIndexIsMadeAgainByTheNextBuild) {
  const Site site = modernSite();
  MemoryBoard board;
  ASSERT_EQ(buildExitStatus(build(setUp(board), site)), 0);
  // Both listings change, so that the stop falls between an area already converted and one that
  // still has work to do.
  board.write("utils.lst", utilsListing + boardFileLine("LHA.EXE", 512, "03-09-24", "Another packer"));
  board.write("games.lst", gamesListing + boardFileLine("QUAKE.ZIP", 4096, "06-22-96", "Quake"));
  // The stop comes once the first area is done, as the second opens its listing.
  std::atomic<bool> stop{false};
  board.whenOpened("games.lst", [&] { stop = true; });
  // One job is needed here: with more, games.lst could be opened before utils is done.
  const BuildReport stopped = buildBoard({site, board, today, 1, false, &stop});
  ASSERT_TRUE(stopped.stopped);
  EXPECT_FALSE(board.contents("www/search/areas.js").has_value())
      << "records of the first area may be written already: the index is told lost";

  board.whenOpened("games.lst", {});
  const BuildReport next = build(board, site);
  EXPECT_EQ(next.areas[0].outcome, AreaOutcome::skipped);
  EXPECT_EQ(next.areas[1].outcome, AreaOutcome::written);
  EXPECT_TRUE(board.contents("www/search/areas.js").has_value());
  // utils was skipped in this build, yet its new file must be found: its words have to come from
  // the list the stopped build wrote.
  EXPECT_TRUE(holds(board, wordShard("lh"), "lha 05"));
  EXPECT_TRUE(holds(board, wordShard("qu"), "quake 13"));
}

}  // namespace
}  // namespace dirlume
