// A whole-board build on a board held in memory, with no disk: what is
// skipped and what is converted again, a failing area or board file, the
// state file lost or damaged, the lock of another build, a stop in the
// middle, and the same pages from parallel jobs.
#include "app/board_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/build_state.h"
#include "render/recent_files.h"
#include "support/listing_lines.h"
#include "errors/run_error.h"
#include "site/site_file.h"
#include "support/memory_board.h"
#include "support/sample_board.h"
#include "support/wait_until.h"

namespace dirlume {
namespace {

using namespace std::chrono_literals;

// The build day the tests share, fixed so that ages do not depend on the clock. PKZ.ZIP of
// 03-02-24 is 8 days old on it, inside the 30 days of the new-files page, while ARJ.EXE and
// DOOM.ZIP are decades too old.
const CalendarDate today{2024, 3, 10};

// The two sizes add up to 1000 + 24 = 1024 bytes, which the index shows as 1.0 KB, and the later
// of the two dates is the area's newest. utilsRow spells out both, so a change here must be
// followed there.
const std::string utilsListing =
    "Utilities\r\n" + boardFileLine("ARJ.EXE", 1000, "01-15-96", "Packer") + boardFileLine("PKZ.ZIP", 24, "03-02-24", "Zip");
const std::string gamesListing = "Games\r\n" + boardFileLine("DOOM.ZIP", 2048, "12-31-93", "Doom");


const std::string statePath = "www/.dirlume-state";

// Parsed at the first call, not among the static initialisers, whose order across source files is
// not fixed. The language makes that first call safe from several threads, and one test calls it
// from a second one.
const Site& theSite() {
  static const Site site = parseSite(sampleSiteText, "board.toml");
  return site;
}

// The site file and the listings, as the sysop left them.
void setUpBoard(MemoryBoard& board) {
  // build() is handed a site already parsed, so a test may build with other keys than this text
  // holds. The file must still be on the board: touching it is how a test makes every area out of
  // date.
  board.write("board.toml", sampleSiteText);
  board.write("utils.lst", utilsListing);
  board.write("games.lst", gamesListing);
}

// The options of one build, with defaults that suit most tests, so that a test names just the ones
// it changes, as in {.jobs = 4}. The pointers are borrowed: what they point to must outlive the
// call.
struct Build {
  bool force = false;
  unsigned jobs = 1;
  const std::atomic<bool>* stop = nullptr;
  // Null and an empty set both force no area. The table of changes passes the address of an empty
  // set in all its cases but one.
  const std::set<std::string>* forcedAreas = nullptr;
  CalendarDate day = today;
};

// Runs buildBoard without a progress counter, which is the nullptr before the forced areas. The
// values are matched by position, so their order must follow the fields of buildBoard's argument.
// No lock is taken here; a test that wants one calls lockBoard first.
BuildReport build(MemoryBoard& board, Build how = {}, const Site& site = theSite()) {
  return buildBoard({site, board, how.day, how.jobs, how.force, how.stop, nullptr, how.forcedAreas});
}

// The day `days` days after `date` (before it when negative).
CalendarDate daysAfter(const CalendarDate& date, int days) {
  using namespace std::chrono;
  // Going through sys_days lets the calendar carry over month ends and leap years: ten days before
  // 2024-03-10 is 2024-02-29. Adding to the day field alone would give dates that do not exist.
  const year_month_day moved{sys_days{year{date.year} / month{static_cast<unsigned>(date.month)} /
                                      day{static_cast<unsigned>(date.day)}} +
                             std::chrono::days{days}};
  // A chrono month or day converts explicitly to unsigned and not to int, hence the two casts.
  return {static_cast<int>(moved.year()), static_cast<int>(static_cast<unsigned>(moved.month())),
          static_cast<int>(static_cast<unsigned>(moved.day()))};
}

// How often `part` stands in `text`.
std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search goes on behind each match, so overlapping matches count once. `part` must not be
  // empty, or the search would find the same place for ever.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// What became of each area, in the site's order: "written, skipped".
std::string outcomes(const BuildReport& report) {
  // One string for the whole report lets a test compare all areas at once, and a failure prints
  // them in words. A report without areas gives an empty string.
  std::string text;
  for (const AreaResult& area : report.areas) {
    if (!text.empty()) text += ", ";
    switch (area.outcome) {
      case AreaOutcome::written: text += "written"; break;
      case AreaOutcome::skipped: text += "skipped"; break;
      case AreaOutcome::failed: text += "failed"; break;
      case AreaOutcome::stopped: text += "stopped"; break;
    }
  }
  return text;
}

// The time of the last change, or -1 when the file is not there. A file that was missing and is
// then written therefore counts as changed when the times before and after are compared.
std::int64_t timeOf(MemoryBoard& board, const std::string& path) {
  const auto time = board.fileTime(path);
  return time ? time->modifiedNanoseconds : -1;
}

// The index's line for utils: 2 files, 1000 + 24 = 1024 bytes, the newest of 03-02-24. The closing
// tags after the description are left off, so what follows it does not matter to the tests.
const std::string utilsRow =
    "<a href=\"utils.html\">Utilities</a></TD><TD ALIGN=RIGHT VALIGN=TOP>2</TD>"
    "<TD ALIGN=RIGHT VALIGN=TOP>1.0 KB</TD><TD ALIGN=MIDDLE VALIGN=TOP>03-02-24</TD><TD>Tools";

TEST(BoardBuildInMemory, FirstBuildWritesEveryAreaThenTheBoardsOwnFiles) {
  MemoryBoard board;
  setUpBoard(board);
  const BuildReport report = build(board);
  EXPECT_EQ(outcomes(report), "written, written");
  EXPECT_EQ(buildExitStatus(report), 0);
  // This list holds the board's own files in the order they were written, the index last since it
  // links to the others. Area pages and the state file are not in it.
  EXPECT_EQ(report.written, (std::vector<std::string>{"www/new.html", "www/site.json", "www/index.html"}));
  // The sample site has no base_url, and without one no feed is made. The report says so, and
  // www/new.xml is absent from the paths below.
  EXPECT_TRUE(report.feedWithoutAddress);
  // The full list of paths also shows that no temporary file stays behind. It comes sorted by
  // name, not in the order of writing.
  EXPECT_EQ(board.paths(), (std::vector<std::string>{"board.toml", "games.lst", "utils.lst", statePath,
                                                     "www/games.html", "www/games.json", "www/index.html",
                                                     "www/new.html", "www/site.json", "www/utils.html",
                                                     "www/utils.json"}));
  EXPECT_NE(board.contents("www/index.html")->find(utilsRow), std::string::npos);
  EXPECT_NE(board.contents("www/new.html")->find("pkz.zip"), std::string::npos) << "new within 30 days";
}

TEST(BoardBuildInMemory, WhatChangedIsConvertedAgainAndWhatIsUpToDateIsSkipped) {
  // One change made between two builds, and what the second build must do about it.
  struct Case {
    const char* what;
    std::function<void(MemoryBoard&)> change;
    bool force;
    std::string outcomes;
    // True as soon as one area is converted, since the index and its companions tell of all areas.
    // It is also true when a board file itself is lost, though both areas are skipped then.
    bool boardFilesWritten;
    std::set<std::string> forcedAreas = {};  // as the preview names those whose listing changed
  };
  // An output that is gone or differs from what the last build left counts like an edited listing,
  // but for its own area alone: a replaced games.html converts games and leaves utils skipped. A
  // lost list has the page made again with it.
  const Case cases[] = {
      {"nothing changed", [](MemoryBoard&) {}, false, "skipped, skipped", false},
      {"a listing edited", [](MemoryBoard& board) { board.touch("utils.lst"); }, false, "written, skipped", true},
      {"the site file edited", [](MemoryBoard& board) { board.touch("board.toml"); }, false, "written, written", true},
      {"forced", [](MemoryBoard&) {}, true, "written, written", true},
      {"one area forced", [](MemoryBoard&) {}, false, "skipped, written", true, {"games"}},
      {"a page replaced by hand", [](MemoryBoard& board) { board.write("www/games.html", "mine"); }, false,
       "skipped, written", true},
      {"an area's list lost", [](MemoryBoard& board) { board.remove("www/utils.json"); }, false, "written, skipped",
       true},
      {"the index lost", [](MemoryBoard& board) { board.remove("www/index.html"); }, false, "skipped, skipped", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryBoard board;
    setUpBoard(board);
    ASSERT_EQ(outcomes(build(board)), "written, written");
    c.change(board);
    // Taken after the change, so in the case of the lost index it is -1 and any new index differs
    // from it.
    const std::int64_t indexTime = timeOf(board, "www/index.html");

    const BuildReport report = build(board, {.force = c.force, .forcedAreas = &c.forcedAreas});
    EXPECT_EQ(outcomes(report), c.outcomes);
    // The report and the file's time are checked separately: a build that writes the index without
    // reporting it, or the other way round, fails one of the two.
    EXPECT_EQ(!report.written.empty(), c.boardFilesWritten);
    EXPECT_EQ(timeOf(board, "www/index.html") != indexTime, c.boardFilesWritten);
    EXPECT_TRUE(board.contents("www/utils.json").has_value());
    // A third build without force must find nothing to do. This shows that the second one recorded
    // what it made, also when it was forced.
    EXPECT_EQ(outcomes(build(board)), "skipped, skipped") << "up to date once built";
  }
}

TEST(BoardBuildInMemory, SiteJsonNamesOnlyThePagesAndListsThatAreThere) {
  MemoryBoard board;
  setUpBoard(board);
  // Removed before the first build, so games has neither an old page nor an earlier record to fall
  // back on. That is what makes all its values null below.
  board.remove("games.lst");
  ASSERT_EQ(outcomes(build(board)), "written, failed");
  // Count, bytes and newest are null, not 0: nothing is known of the area, which is not the same
  // as an area without files. The title still comes from the site file.
  const std::string games = "{\"name\":\"games\",\"title\":\"Games\",\"page\":null,\"json\":null,"
                            "\"description\":\"\",\"count\":null,\"bytes\":null,\"newest\":null}";
  const std::string utils = "{\"name\":\"utils\",\"title\":\"Utilities\",\"page\":\"utils.html\",\"json\":\"utils.json\",";
  EXPECT_NE(board.contents("www/site.json")->find(games), std::string::npos) << *board.contents("www/site.json");
  EXPECT_NE(board.contents("www/site.json")->find(utils), std::string::npos) << *board.contents("www/site.json");

  // Once converted, the area's page and list are named.
  board.write("games.lst", gamesListing);
  ASSERT_EQ(outcomes(build(board)), "skipped, written");
  EXPECT_NE(board.contents("www/site.json")->find(R"("page":"games.html","json":"games.json")"), std::string::npos)
      << *board.contents("www/site.json");
  // A list lost since is not named until it is written again.
  board.remove("www/games.json");
  // The lost list makes the area out of date, so it is converted, and the refused opening makes
  // that conversion fail. The page from the build before is still there and keeps its name in
  // site.json, while the list has none.
  board.failOpening("www/games.json", tooManyFiles);
  ASSERT_EQ(outcomes(build(board)), "skipped, failed");
  EXPECT_NE(board.contents("www/site.json")->find(R"("page":"games.html","json":null)"), std::string::npos)
      << *board.contents("www/site.json");
}

TEST(BoardBuildInMemory, FailingAreaIsReportedAndKeepsItsOldPageWhileTheOthersAreWritten) {
  // One way for utils to fail, with the error number and the path the report must give for it.
  struct Case {
    const char* what;
    std::function<void(MemoryBoard&)> failure;
    int number;
    std::string subject;
  };
  // The failures follow the order of the work: reading the listing, opening the page, writing it,
  // committing it, and then the list. The subject is the file that failed, so it is the listing in
  // the first two cases and an output in the rest.
  const Case cases[] = {
      {"listing gone", [](MemoryBoard& board) { board.remove("utils.lst"); }, fileNotFound, "utils.lst"},
      {"listing unreadable", [](MemoryBoard& board) { board.failReading("utils.lst", {20, deviceIoError}); },
       deviceIoError, "utils.lst"},
      {"page refused", [](MemoryBoard& board) { board.failOpening("www/utils.html", pathFileAccessError); },
       pathFileAccessError, "www/utils.html"},
      {"disk full", [](MemoryBoard& board) { board.failWriting("www/utils.html", {100, diskFull}); }, diskFull,
       "www/utils.html"},
      {"page not committed", [](MemoryBoard& board) { board.failCommitting("www/utils.html", permissionDenied); },
       permissionDenied, "www/utils.html"},
      {"list refused", [](MemoryBoard& board) { board.failOpening("www/utils.json", tooManyFiles); }, tooManyFiles,
       "www/utils.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryBoard board;
    setUpBoard(board);
    ASSERT_EQ(outcomes(build(board)), "written, written");
    // Both outputs are kept for comparison because they must stay a pair. When just the list is
    // refused, the page beside it must stay old too.
    const auto oldPage = board.contents("www/utils.html");
    const auto oldList = board.contents("www/utils.json");
    const std::int64_t gamesTime = timeOf(board, "www/games.html");
    c.failure(board);
    // Taken after the failure is set up, since the first case removes utils.lst itself.
    const auto paths = board.paths();

    // Forced, because most of these failures leave the listing unchanged. Without force the area
    // would be skipped and the failing file never tried.
    const BuildReport report = build(board, {.force = true});
    EXPECT_EQ(outcomes(report), "failed, written");
    EXPECT_EQ(report.areas[0].errorNumber, c.number);
    EXPECT_EQ(report.areas[0].subject, c.subject);
    // The exit status is the number of the area's error, though the other area was written.
    EXPECT_EQ(buildExitStatus(report), c.number);
    EXPECT_EQ(board.contents("www/utils.html"), oldPage);
    EXPECT_EQ(board.contents("www/utils.json"), oldList);
    EXPECT_GT(timeOf(board, "www/games.html"), gamesTime);
    // One failed area does not hold back the index, which is still written, and last.
    EXPECT_EQ(report.written.back(), "www/index.html");
    // The line can come neither from the listing, which is gone or unreadable in two cases, nor
    // from a new page. It has to be what the build before recorded of the area.
    EXPECT_NE(board.contents("www/index.html")->find(utilsRow), std::string::npos) << "the area keeps its line";
    EXPECT_EQ(board.paths(), paths) << "nothing half-written is left";
  }
}

TEST(BoardBuildInMemory, BoardFileThatFailsIsReportedUnderItsName) {
  struct Case {
    const char* what;
    std::function<void(MemoryBoard&)> failure;
    // Just the number and the subject are compared below. The outcome is there because the type
    // has it.
    AreaResult failed;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {"index not committed", [](MemoryBoard& board) { board.failCommitting("www/index.html", permissionDenied); },
       {AreaOutcome::failed, permissionDenied, "www/index.html"}, {"www/new.html", "www/site.json"}},
      // Nothing after it is written: the index would tell of pages the
      // next build cannot know of.
      {"state file refused", [](MemoryBoard& board) { board.failOpening(statePath, tooManyFiles); },
       {AreaOutcome::failed, tooManyFiles, statePath}, {}},
      // Synced with the board's files, but renamed before any of them.
      {"state file not synced", [](MemoryBoard& board) { board.failCommitting(statePath, permissionDenied); },
       {AreaOutcome::failed, permissionDenied, statePath}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryBoard board;
    setUpBoard(board);
    c.failure(board);
    // This is the first build on the board, so no earlier copies exist. A board file is there
    // afterwards exactly when this build put it there, which the loop at the end relies on.
    const BuildReport report = build(board);
    // The failure of a board file does not turn back on the areas: their pages are in place and
    // count as written. It is reported in boardFailures instead, and still sets the exit status.
    EXPECT_EQ(outcomes(report), "written, written");
    ASSERT_EQ(report.boardFailures.size(), 1u);
    EXPECT_EQ(report.boardFailures[0].errorNumber, c.failed.errorNumber);
    EXPECT_EQ(report.boardFailures[0].subject, c.failed.subject);
    EXPECT_EQ(report.written, c.written);
    EXPECT_EQ(buildExitStatus(report), c.failed.errorNumber);
    // Each literal is turned into a std::string so that it can be counted among the written names.
    for (const std::string name : {"www/new.html", "www/site.json", "www/index.html"}) {
      EXPECT_EQ(board.contents(name).has_value(), std::ranges::count(c.written, name) == 1) << name;
    }
  }
}

TEST(BoardBuildInMemory, BoardFileMissingOrNotWrittenLastTimeIsWrittenOnTheNextBuild) {
  // The base_url makes the build write a feed, so www/new.xml belongs to the files checked here.
  // The key goes in front because in TOML a key after a table header belongs to that table.
  const Site site = parseSite("base_url = \"https://bbs.example/\"\n" + sampleSiteText, "board.toml");
  // In the order the build writes them, as the report's list is compared with this one as a whole.
  const std::vector<std::string> boardFiles = {"www/new.html", "www/new.xml", "www/site.json", "www/index.html"};
  struct Case {
    const char* what;
    std::function<void(MemoryBoard&)> damage;
    std::function<void(MemoryBoard&)> mend;
    // Separates two kinds of case: a file that a build fails to write, and one that is lost or
    // replaced between two builds.
    int failedNumber;  // of the build in between; 0 when it is not run
  };
  const Case cases[] = {
      {"the feed refused, then allowed", [](MemoryBoard& board) { board.failOpening("www/new.xml", pathFileAccessError); },
       [](MemoryBoard& board) { board.heal("www/new.xml"); }, pathFileAccessError},
      {"site.json not committed, then committed",
       [](MemoryBoard& board) { board.failCommitting("www/site.json", permissionDenied); },
       [](MemoryBoard& board) { board.heal("www/site.json"); }, permissionDenied},
      {"the new-files page full, then not", [](MemoryBoard& board) { board.failWriting("www/new.html", {10, diskFull}); },
       [](MemoryBoard& board) { board.heal("www/new.html"); }, diskFull},
      {"site.json removed", [](MemoryBoard& board) { board.remove("www/site.json"); }, [](MemoryBoard&) {}, 0},
      {"the feed removed", [](MemoryBoard& board) { board.remove("www/new.xml"); }, [](MemoryBoard&) {}, 0},
      {"the new-files page replaced by hand", [](MemoryBoard& board) { board.write("www/new.html", "mine"); },
       [](MemoryBoard&) {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryBoard board;
    setUpBoard(board);
    ASSERT_EQ(buildExitStatus(build(board, {}, site)), 0);
    std::map<std::string, std::optional<std::string>> made;
    // The wanted bytes are those of the first build. No listing is read in the last build, so
    // equal bytes show that the record kept of the areas is enough to make these files again.
    for (const std::string& path : boardFiles) made[path] = board.contents(path);
    c.damage(board);
    if (c.failedNumber != 0) {
      // Without this nothing would be out of date, and the build in between would not try the
      // failing file at all.
      board.touch("utils.lst");
      EXPECT_EQ(buildExitStatus(build(board, {}, site)), c.failedNumber);
    }
    c.mend(board);

    const BuildReport report = build(board, {}, site);
    EXPECT_EQ(buildExitStatus(report), 0);
    EXPECT_EQ(outcomes(report), "skipped, skipped") << "no listing changed";
    // All four are written again, even when a single one was missing or had failed.
    EXPECT_EQ(report.written, boardFiles);
    for (const std::string& path : boardFiles) EXPECT_EQ(board.contents(path), made[path]) << path;
    EXPECT_EQ(build(board, {}, site).written, std::vector<std::string>{}) << "then all is up to date";
  }
}

TEST(BoardBuildInMemory, LostDamagedOrOtherStateIsNotTrustedAndEveryAreaIsConvertedAgain) {
  // The state with `from` made `to` where it first stands after `after`.
  const auto changed = [](std::string after, std::string from, std::string to) {
    // Captures by copy, because the function returned is kept in the table and runs long after the
    // strings passed in are gone.
    return [=](MemoryBoard& board) {
      std::string state = *board.contents(statePath);
      // Looks for `after` first and for `from` behind its end, so the same text earlier in the
      // file is not touched. Both must stand in the state. An empty `from` matches right there,
      // and `to` is then inserted: the checksum case puts a 0 in front of the value.
      const std::size_t at = state.find(from, state.find(after) + after.size());
      // Joined by appends: GCC 12 warns falsely of std::string::replace.
      std::string damaged = state.substr(0, at);
      damaged.append(to).append(state, at + from.size());
      board.write(statePath, damaged);
    };
  };
  struct Case {
    const char* what;
    std::function<void(MemoryBoard&)> damage;
    StateProblem problem;
  };
  // Every kind of problem has the same effect, a full conversion; the problem itself just tells
  // which it was. Of the damaged ones, the last four change a few bytes of a state that was whole.
  const Case cases[] = {
      {"lost", [](MemoryBoard& board) { board.remove(statePath); }, StateProblem::missing},
      {"empty", [](MemoryBoard& board) { board.write(statePath, ""); }, StateProblem::damaged},
      {"an older layout", [](MemoryBoard& board) { board.write(statePath, "dirlume build state 1\nutils\tx\n"); },
       StateProblem::otherVersion},
      {"not a state file", [](MemoryBoard& board) { board.write(statePath, "\x01\x02 not a state file"); },
       StateProblem::damaged},
      {"unreadable", [](MemoryBoard& board) { board.failReading(statePath, {0, deviceIoError}); },
       StateProblem::damaged},
      // Each still reads as a state, and was trusted: the index told of
      // three files, the new-files page and the feed of a file not listed.
      {"a count changed", changed("area\tutils\tutils.html\t", "2", "3"), StateProblem::damaged},
      {"a recent file renamed", changed("recent\tutils\t", "PKZ.ZIP", "EVIL.ZIP"), StateProblem::damaged},
      {"one area's line cut short", changed("area\tgames\t", "games.html\t", ""), StateProblem::damaged},
      {"the checksum changed", changed("checksum\t", "", "0"), StateProblem::damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryBoard board;
    setUpBoard(board);
    ASSERT_EQ(outcomes(build(board)), "written, written");
    std::map<std::string, std::optional<std::string>> made;
    // The feed is left out, as the sample site makes none.
    for (const char* path : {"www/index.html", "www/new.html", "www/site.json"}) made[path] = board.contents(path);
    c.damage(board);

    const BuildReport report = build(board);
    // A state that cannot be used is told in the report but is no error: the exit status stays 0
    // and the pages come out the same as before.
    EXPECT_EQ(report.stateProblem, c.problem);
    EXPECT_EQ(outcomes(report), "written, written");
    EXPECT_EQ(buildExitStatus(report), 0);
    for (const auto& [path, contents] : made) EXPECT_EQ(board.contents(path), contents) << path;
    // In the unreadable case the fault on reading is still set. It has to go before the last
    // build, which can skip the areas only if it can read the state.
    board.heal(statePath);
    EXPECT_EQ(parseState(board.contents(statePath).value_or("")).problem, StateProblem::none) << "written whole again";
    EXPECT_EQ(outcomes(build(board)), "skipped, skipped");
  }
}

TEST(BoardBuildInMemory, StateKeepsOnlyWhatTheNewFilesPagesShowAndTheyStayRightOnLaterDays) {
  // Three times as many new files as the pages show, one a day back from
  // the build day, each with more description than they show; and as many
  // more dated after it, a few a day, from the build day on.
  const Site site = parseSite("base_url = \"https://bbs.example/\"\nnew_days = 3000\n" + sampleSiteText, "board.toml");
  // The last letter stands behind 600 others, beyond what a shown line may hold. Finding it on the
  // page would mean that the line was not cut.
  const std::string longLine = std::string(600, 'x') + "\u00e9";
  std::string listing = "Utilities\r\n";
  // An int, because it is negated below to count days back. With new_days at 3000 the age of these
  // files does not leave them out, so the page's own limit decides which are shown.
  const int count = static_cast<int>(3 * newFilesShown);
  // File N0 is dated on the build day, N1 the day before, and so on. L0 to L3 are dated one day
  // after it, L4 to L7 two days after. So each later build day has up to four more files that have
  // become new.
  for (int file = 0; file < count; ++file) {
    const std::string number = std::to_string(file);
    listing += boardFileLine(std::string("N").append(number).append(".ZIP"), file,
                             listingDateText(daysAfter(today, -file)), longLine);
    for (int line = 0; line < 30; ++line) {
      listing += secondaryLine(std::string("line ").append(std::to_string(line))) + "\r\n";
    }
    listing += boardFileLine(std::string("L").append(number).append(".ZIP"), file,
                             listingDateText(daysAfter(today, 1 + file / 4)), "Later");
  }
  MemoryBoard board;
  setUpBoard(board);
  board.write("utils.lst", listing);
  ASSERT_EQ(buildExitStatus(build(board, {}, site)), 0);

  const StateReading state = parseState(*board.contents(statePath));
  ASSERT_EQ(state.problem, StateProblem::none);
  // The files of this area that the state carries from build to build, so that the new-files pages
  // can be made while the listing is skipped.
  const std::vector<FileRecord>& kept = state.state.areas.at("utils").recent;
  // Exactly the limit, as the listing holds far more files than that. The state file therefore
  // does not grow with the listing.
  EXPECT_EQ(kept.size(), recentFilesKept);
  for (const FileRecord& file : kept) {
    EXPECT_LE(file.description.size(), descriptionLinesShown);
    for (const std::string& line : file.description) EXPECT_LE(line.size(), descriptionLineBytesShown);
  }
  const std::string page = *board.contents("www/new.html");
  // Counts links, whose file names are in lower case, while the names shown keep their capitals.
  // The files dated after the build day begin with L and are not in this count.
  EXPECT_EQ(countOf(page, "files/utils/n"), newFilesShown) << "the newest the page shows";
  EXPECT_NE(page.find(">N0.ZIP<"), std::string::npos);
  // The names count from 0, so the last one shown is one less than the limit, and the name with
  // the limit itself must be missing.
  EXPECT_NE(page.find(">N" + std::to_string(newFilesShown - 1) + ".ZIP<"), std::string::npos);
  EXPECT_EQ(page.find(">N" + std::to_string(newFilesShown) + ".ZIP<"), std::string::npos);
  EXPECT_EQ(page.find("line " + std::to_string(descriptionLinesShown - 1)), std::string::npos);
  EXPECT_NE(page.find("line " + std::to_string(descriptionLinesShown - 2)), std::string::npos);
  EXPECT_EQ(page.find("\u00e9"), std::string::npos) << "a long line cut";

  // Day by day the pages are what a build of everything makes, though the
  // listing stays the same; once the files kept are not enough, the area
  // is read again.
  bool readAgain = false;
  // Builds on days 1, 8, 15 and so on up to 197 after the first. The board keeps its state from
  // round to round, so the files kept run short as time passes.
  for (int later = 1; later <= 200; later += 7) {
    SCOPED_TRACE(later);
    const CalendarDate day = daysAfter(today, later);
    const BuildReport report = build(board, {.day = day}, site);
    // Remembers whether utils was converted at least once though its listing had not changed.
    // Games has one old file, and its record serves for all these days.
    readAgain = readAgain || outcomes(report) == "written, skipped";
    // A new board has no state, so it reads each listing whole for that day. Its pages are the
    // measure for those made from the state.
    MemoryBoard fresh;
    setUpBoard(fresh);
    fresh.write("utils.lst", listing);
    ASSERT_EQ(buildExitStatus(build(fresh, {.day = day}, site)), 0);
    for (const char* path : {"www/new.html", "www/new.xml", "www/index.html"}) {
      EXPECT_EQ(board.contents(path), fresh.contents(path)) << path;
    }
  }
  // Without this the loop would also pass if the files kept had lasted for all the days, and
  // reading the listing again would go untested.
  EXPECT_TRUE(readAgain);

  // A day before the one read for: read again too.
  EXPECT_EQ(outcomes(build(board, {.day = daysAfter(today, -1)}, site)), "written, written");
}

TEST(BoardBuildInMemory, ListingChangedWhileReadIsReadAgainOrItsAreaFailsAndNoHalfIsKept) {
  const std::string newListing = "Utilities\r\n" + boardFileLine("NEW.ZIP", 10, "03-09-24", "The new one");
  struct Case {
    const char* what;
    std::function<void(MemoryBoard&)> change;  // while utils.lst is read
    // Decides between a listing that settles after one change, which ends in a good page, and one
    // that never does, which ends in a failure.
    bool everyTime;                            // or only the first time
    std::string outcome;
  };
  // The new listing also gets an older time, so a check that asks whether the time has grown would
  // miss the change. The next function keeps the same file and changes its contents instead.
  const auto renamedOver = [&](MemoryBoard& board) {
    board.write("utils.lst", newListing);
    board.backdate("utils.lst", 100 * MemoryBoard::tick);
  };
  const auto rewritten = [&](MemoryBoard& board) { board.rewriteInPlace("utils.lst", newListing); };
  const Case cases[] = {
      {"renamed over once, with an older time", renamedOver, false, "written, skipped"},
      {"written again in place once", rewritten, false, "written, skipped"},
      {"renamed over at every reading", renamedOver, true, "failed, skipped"},
      {"written again in place at every reading", rewritten, true, "failed, skipped"},
  };
  // One job reads the listing once for the page and its list; four jobs
  // for one area read it twice at once, the list beside the page.
  const struct {
    unsigned jobs;
    // How many readings run for one attempt. The hook counts readings, not attempts, so the
    // numbers expected below are multiples of this.
    int readingsAtATime;
  } ways[] = {{1, 1}, {4, 2}};
  for (const auto& way : ways) for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(way.jobs);
    MemoryBoard board;
    setUpBoard(board);
    ASSERT_EQ(outcomes(build(board)), "written, written");
    std::map<std::string, std::optional<std::string>> old;
    for (const char* path : {"www/utils.html", "www/utils.json", "www/index.html", "www/new.html"}) {
      old[path] = board.contents(path);
    }
    // Makes utils out of date without changing its text. Otherwise the area would be skipped and
    // the hook never run.
    board.touch("utils.lst");
    // Atomic because with four jobs two threads read the listing at once and both run the hook.
    std::atomic<int> readings = 0;
    board.whileReading("utils.lst", [&] {
      // The counter is raised on every reading, whether or not a change follows. In the cases of a
      // single change, the first reading alone sees 0 and makes it.
      if (readings++ == 0 || c.everyTime) c.change(board);
    });

    const BuildReport report = build(board, {.jobs = way.jobs});
    EXPECT_EQ(outcomes(report), c.outcome);
    // Takes the hook away before the next build, which must find the listing at rest.
    board.whileReading("utils.lst", {});
    if (c.everyTime) {
      // Two attempts in all: 2 readings with one job, 4 with four jobs. After the second changed
      // reading the build gives up, so a listing that changes without end cannot hold it for ever.
      EXPECT_EQ(readings, 2 * way.readingsAtATime) << "read again once";
      EXPECT_EQ(report.areas[0].errorNumber, permissionDenied);
      EXPECT_EQ(report.areas[0].subject, "utils.lst");
      EXPECT_EQ(report.areas[0].detail, listingChangedText);
      // The index and the new-files page are compared as well: nothing of the half-read listing
      // may show in them.
      for (const auto& [path, contents] : old) EXPECT_EQ(board.contents(path), contents) << path;
    } else {
      // The same number as with a listing that keeps changing, because the second attempt is the
      // last either way. With four jobs both readings are made again, also when the change came
      // during one of them.
      EXPECT_EQ(readings, 2 * way.readingsAtATime);
      EXPECT_NE(board.contents("www/utils.json")->find("NEW.ZIP"), std::string::npos);
      EXPECT_NE(board.contents("www/utils.html")->find("new.zip"), std::string::npos);
      // The old listing began with ARJ.EXE. Its absence shows that the page was not put together
      // from the start of the old text and the end of the new.
      EXPECT_EQ(board.contents("www/utils.html")->find("arj.exe"), std::string::npos);
      EXPECT_NE(board.contents("www/new.html")->find("NEW.ZIP"), std::string::npos);
    }
    // The next build reads it again unless the page was made of it as it is.
    const BuildReport next = build(board);
    // After a failure the record still stands for the old listing, so the area is converted now.
    // After a success the record was taken from the listing as it was finally read, and the area
    // is skipped.
    EXPECT_EQ(outcomes(next), c.everyTime ? "written, skipped" : "skipped, skipped");
    EXPECT_NE(board.contents("www/utils.html")->find("new.zip"), std::string::npos);
  }
}

TEST(BoardBuildInMemory, ListingRenamedOverAfterTheBuildIsReadAgainWhateverItsTime) {
  MemoryBoard board;
  setUpBoard(board);
  ASSERT_EQ(outcomes(build(board)), "written, written");
  board.write("utils.lst", "Utilities\r\n" + boardFileLine("OLD.ZIP", 10, "01-01-90", "Older"));
  // Puts the new listing's time before that of the one the page was made of. Any difference from
  // the recorded file has to count, not just a later time.
  board.backdate("utils.lst", 1000 * MemoryBoard::tick);
  EXPECT_EQ(outcomes(build(board)), "written, skipped");
  EXPECT_NE(board.contents("www/utils.html")->find("old.zip"), std::string::npos);
}

TEST(BoardBuildInMemory, BuildWaitsWhileAnotherBuildHoldsTheLock) {
  MemoryBoard board;
  setUpBoard(board);
  int freeWaits = 0;
  {
    // The function in the third argument is called when the lock is not free. The lock is held for
    // as long as the returned object lives, here to the end of the block.
    const auto lock = lockBoard(board, theSite(), {[&] { ++freeWaits; }});
    EXPECT_TRUE(board.lockHeld("www"));
  }
  EXPECT_EQ(freeWaits, 0) << "a free lock is taken at once";
  EXPECT_FALSE(board.lockHeld("www")) << "let go with the lock";

  board.holdLockElsewhere("www");
  // Counted in the second thread and read in this one, hence atomic. The report needs no such
  // care, as it is read after the join.
  std::atomic<int> waits{0};
  BuildReport report;
  std::thread second([&] {
    // The name matters: an unnamed result would be destroyed at once, and the build would run
    // without the lock.
    const auto lock = lockBoard(board, theSite(), {[&] { ++waits; }});
    report = build(board);
  });
  // One call of the function tells that the second build has found the lock taken. Checking for
  // pages earlier would prove nothing, as the thread might not have started.
  ASSERT_TRUE(waitUntil([&] { return waits > 0; }));
  // Gives a build that does not wait the time to write a page, so that the next check can catch
  // it.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(board.contents("www/utils.html").has_value()) << "written while the other build runs";
  board.releaseLockElsewhere("www");
  second.join();
  // The function is called once for the whole wait, not once for each try.
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(outcomes(report), "written, written");
  EXPECT_FALSE(board.lockHeld("www"));
}

TEST(BoardBuildInMemory, WaitWithALimitGivesUpWithoutWritingAnything) {
  MemoryBoard board;
  setUpBoard(board);
  board.holdLockElsewhere("www");
  int waits = 0;
  // The second value is the longest time to wait. When it runs out the result is null and not an
  // error, so a caller must check it before going on to build.
  EXPECT_EQ(lockBoard(board, theSite(), {[&] { ++waits; }, 20ms}), nullptr);
  EXPECT_EQ(waits, 1);
  EXPECT_FALSE(board.lockHeld("www"));
  EXPECT_FALSE(board.contents("www/utils.html").has_value());
}

TEST(BoardBuildInMemory, AnotherUsersLinkToAnyOutputIsRefusedBeforeTheLockIsTaken) {
  // The folder, the lock file, and the outputs of areas and board alike. The feed is among them
  // although the sample site makes none, so the check does not depend on what a given build would
  // write.
  for (const char* planted : {"www", "www/.dirlume.lock", "www/utils.html", "www/games.json",
                                     "www/.dirlume-state", "www/new.html", "www/new.xml", "www/site.json", "www/index.html"}) {
    SCOPED_TRACE(planted);
    MemoryBoard board;
    setUpBoard(board);
    board.plantForeignLink(planted);
    // Taken after the link is planted, so the comparison below is about what lockBoard itself adds
    // or removes.
    const auto paths = board.paths();
    try {
      lockBoard(board, theSite(), {});
      // Reached when nothing was thrown. The error is caught by hand because its number and
      // subject are checked, which EXPECT_THROW does not do.
      ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.number(), pathFileAccessError);
      EXPECT_EQ(error.subject(), planted);
    }
    EXPECT_EQ(board.paths(), paths) << "nothing written";
    EXPECT_FALSE(board.lockHeld("www"));
  }
}

TEST(BoardBuildInMemory, BuildRemovesTheLeftoversOfEveryFileItWrites) {
  MemoryBoard board;
  setUpBoard(board);
  build(board);
  // The order is that of the work: each area's page and list in the site's order, then the state
  // and the board's files. The feed's leftovers are removed too, although this site writes no
  // feed; they could date from a time when it did.
  EXPECT_EQ(board.leftoversRemoved(),
            (std::vector<std::string>{"www/utils.html", "www/utils.json", "www/games.html", "www/games.json",
                                      "www/.dirlume-state", "www/.dirlume-sums", "www/new.html", "www/new.xml", "www/site.json", "www/index.html"}));
}

TEST(BoardBuildInMemory, OutputFolderThatCannotBeMadeIsRaisedAndNothingIsWritten) {
  struct Case {
    const char* what;
    std::function<void(MemoryBoard&)> obstacle;
    int number;
  };
  const Case cases[] = {
      {"refused", [](MemoryBoard& board) { board.failMakingFolder("www", permissionDenied); }, permissionDenied},
      {"a file in the way", [](MemoryBoard& board) { board.write("www", "plain"); }, pathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryBoard board;
    setUpBoard(board);
    c.obstacle(board);
    const auto paths = board.paths();
    // Locking and building each need the folder, and each must raise the same error when called
    // alone. It is thrown and not put into the report, as no area can be built without the folder.
    for (const auto& run : std::vector<std::function<void()>>{[&] { lockBoard(board, theSite(), {}); },
                                                                [&] { build(board); }}) {
      try {
        run();
        ADD_FAILURE() << "no error";
      } catch (const RunError& error) {
        EXPECT_EQ(error.number(), c.number);
        EXPECT_EQ(error.subject(), "www");
      }
    }
    EXPECT_EQ(board.paths(), paths);
  }
}

TEST(BoardBuildInMemory, StopLeavesEachPageOldOrNewAndRemembersThoseReplaced) {
  MemoryBoard board;
  setUpBoard(board);
  ASSERT_EQ(outcomes(build(board)), "written, written");
  const auto oldGames = board.contents("www/games.html");
  const auto oldGamesList = board.contents("www/games.json");
  const auto oldIndex = board.contents("www/index.html");
  // Both listings change, so both areas are due and the stop falls between two real conversions.
  board.write("utils.lst", utilsListing + boardFileLine("LHA.EXE", 512, "03-09-24", "Another packer"));
  board.write("games.lst", gamesListing + boardFileLine("QUAKE.ZIP", 4096, "06-22-96", "Quake"));

  // The stop comes once the first area is done, as the second opens its listing.
  std::atomic<bool> stop{false};
  // With one job the areas are taken in the site's order, so utils is finished when games.lst is
  // opened. With more jobs the moment would not be certain.
  board.whenOpened("games.lst", [&] { stop = true; });
  const BuildReport stopped = build(board, {.stop = &stop});
  EXPECT_EQ(outcomes(stopped), "written, stopped");
  EXPECT_TRUE(stopped.stopped);
  EXPECT_NE(board.contents("www/utils.html")->find("lha.exe"), std::string::npos);
  EXPECT_EQ(board.contents("www/games.html"), oldGames);
  EXPECT_EQ(board.contents("www/games.json"), oldGamesList);
  // None of the board's own files is written, the new-files page included, though utils has a new
  // page by now.
  EXPECT_EQ(stopped.written, std::vector<std::string>{});
  EXPECT_EQ(board.contents("www/index.html"), oldIndex) << "the index waits for a whole build";

  board.whenOpened("games.lst", {});
  const BuildReport next = build(board);
  // For utils to be skipped, the stopped build must have saved the state before it ended. The
  // new-files page below then gets LHA.EXE from that record, without reading the listing again.
  EXPECT_EQ(outcomes(next), "skipped, written") << "the page replaced before the stop is known";
  EXPECT_NE(board.contents("www/new.html")->find("lha.exe"), std::string::npos);
}

// A worker hands its finished outputs to the committer and goes on to the
// next area; until the committer's rename, the disk holds the old page, and
// a crash there leaves it.
TEST(BoardBuildInMemory, UntilTheCommittersRenameTheOldPageStandsWhileTheWorkerGoesOn) {
  MemoryBoard board;
  setUpBoard(board);
  ASSERT_EQ(outcomes(build(board)), "written, written");
  const auto oldUtils = board.contents("www/utils.html");
  const auto oldUtilsList = board.contents("www/utils.json");
  board.write("utils.lst", utilsListing + boardFileLine("LHA.EXE", 512, "03-09-24", "Another packer"));

  // The record of renames runs on from the first build, so its length now marks where the second
  // one begins.
  const std::size_t placedBefore = board.placedInTurn().size();
  board.holdPlacing();
  std::atomic<bool> nextAreaOpened{false};
  board.whenOpened("games.lst", [&] { nextAreaOpened = true; });
  BuildReport report;
  std::jthread building([&] { report = build(board, {.force = true}); });
  // Two things must hold together: the worker has opened the second listing, and one output waits
  // at the committer. EXPECT lets the test go on to releasePlacing when this fails; leaving here
  // would join a build that is still held.
  EXPECT_TRUE(waitUntil([&] { return nextAreaOpened && board.outputsHeld() == 1; }));
  EXPECT_EQ(board.contents("www/utils.html"), oldUtils);
  EXPECT_EQ(board.contents("www/utils.json"), oldUtilsList);
  EXPECT_EQ(board.placedInTurn().size(), placedBefore);

  board.releasePlacing();
  // The report is written by the other thread and may be read after the join, not before.
  building.join();
  EXPECT_EQ(outcomes(report), "written, written");
  EXPECT_NE(board.contents("www/utils.html")->find("lha.exe"), std::string::npos);
  // Each page before its list, and the board's own files after every
  // area's; the index comes after all of them.
  std::vector<std::string> placed = board.placedInTurn();
  placed.erase(placed.begin(), placed.begin() + static_cast<std::ptrdiff_t>(placedBefore));
  // The place of a name in the order of renames. A name that is missing gets the place behind the
  // last one, so the count of eight below is needed as well.
  const auto at = [&](const std::string& name) { return std::find(placed.begin(), placed.end(), name) - placed.begin(); };
  EXPECT_LT(at("www/utils.html"), at("www/utils.json"));
  EXPECT_LT(at("www/games.html"), at("www/games.json"));
  EXPECT_GT(std::min(at("www/new.html"), at("www/site.json")), std::max(at("www/utils.json"), at("www/games.json")));
  EXPECT_GT(at("www/index.html"), std::max(at("www/new.html"), at("www/site.json")));
  EXPECT_EQ(placed.size(), 8u) << "the areas' four, the state file, the new-files page, site.json and the index";
  EXPECT_GE(board.folderSyncs("www"), 1);
  EXPECT_EQ(outcomes(build(board)), "skipped, skipped") << "the record has the page's stamp once in place";
}

// The board's own files and the state file before them are made durable
// together, then renamed in turns, the folder synced after each turn: the
// state file that says the board's files are yet to be written (every page
// it names in place and synced already), then the files the index links
// to, then the index, and last the state file that stamps them. A crash at
// any point leaves a state file that claims nothing a crash could have
// left old, and an index whose links are all in place.
TEST(BoardBuildInMemory, BoardFilesAreSyncedTogetherAndRenamedInTurnsEachTurnsFolderSynced) {
  MemoryBoard board;
  setUpBoard(board);
  ASSERT_EQ(outcomes(build(board)), "written, written");
  board.write("utils.lst", utilsListing + boardFileLine("LHA.EXE", 512, "03-09-24", "Another packer"));
  // The log also holds the steps of the first build. They are cut off below, as the same names
  // stand there and would be found first.
  const std::size_t before = board.commitLog().size();
  ASSERT_EQ(outcomes(build(board)), "written, skipped");
  std::vector<std::string> log = board.commitLog();
  log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(before));

  // The place of an entry that must be in the log. A missing one is reported by name, so a failed
  // comparison of places is not the only hint.
  const auto at = [&](const std::string& entry) {
    const auto found = std::find(log.begin(), log.end(), entry);
    EXPECT_NE(found, log.end()) << entry;
    return found - log.begin();
  };
  // The first folder sync after `entry`.
  const auto syncedAfter = [&](const std::string& entry) {
    const auto found = std::find(log.begin() + at(entry), log.end(), "synced www");
    EXPECT_NE(found, log.end()) << "no folder sync after " << entry;
    return found - log.begin();
  };
  const std::vector<std::string> board_files = {"www/new.html", "www/site.json"};
  // The state file is written as a std::string like the others, since all the values in the braces
  // must have one type.
  for (const std::string& name : {statePath, board_files[0], board_files[1], std::string("www/index.html")}) {
    SCOPED_TRACE(name);
    EXPECT_LT(at("durable " + name), at("placed " + name));
    // All durable together, before the first of them is renamed.
    EXPECT_LT(at("durable " + name), at("placed " + statePath));
  }
  // Here lies the link between the areas and the board's files: the folder is synced after the
  // last area output is renamed, and just then may the state that names those pages take its
  // place.
  EXPECT_LT(syncedAfter("placed www/utils.json"), at("placed " + statePath)) << "the pages it names are in place";
  for (const std::string& name : board_files) {
    SCOPED_TRACE(name);
    EXPECT_LT(syncedAfter("placed " + statePath), at("placed " + name));
    EXPECT_LT(syncedAfter("placed " + name), at("placed www/index.html"));
  }
  // The state is logged twice in one build: placed before the board's files, committed after the
  // index. The second one is what lets the next build skip them.
  EXPECT_LT(syncedAfter("placed www/index.html"), at("committed " + statePath));
  EXPECT_EQ(log.back(), "committed " + statePath);
  // The three turns are the state file, then the new-files page with site.json, then the index.
  // Those two files share one sync, so a sync for each file would give four.
  EXPECT_EQ(std::count(log.begin() + at("placed " + statePath), log.end(), "synced www"), 3)
      << "one folder sync a turn";
  EXPECT_EQ(outcomes(build(board)), "skipped, skipped");
}

// A page whose sync fails keeps its old self, and so does its list, which
// the committer drops; a folder whose sync fails fails the area placed in it.
TEST(BoardBuildInMemory, AnAreaWhoseOutputsCannotTakeTheirPlaceFailsAndIsConvertedAgain) {
  struct Case {
    const char* what;
    std::function<void(MemoryBoard&)> failure;
    // The sync of the folder comes after the rename, so when it fails the new page is already
    // there to be read. The area still counts as failed, since the rename might not outlast a
    // crash.
    bool pageReplaced;
  };
  const Case cases[] = {
      {"page not synced", [](MemoryBoard& board) { board.failCommitting("www/utils.html", deviceIoError); }, false},
      {"folder not synced", [](MemoryBoard& board) { board.failSyncingFolder("www", deviceIoError); }, true},
  };
  // With four jobs for the one area, its list is read beside its page, and
  // still follows it.
  for (const unsigned jobs : {1u, 4u}) for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(jobs);
    MemoryBoard board;
    setUpBoard(board);
    ASSERT_EQ(outcomes(build(board)), "written, written");
    const auto oldList = board.contents("www/utils.json");
    // A real change of the listing, so that lha.exe on the page tells the new page from the old
    // one.
    board.write("utils.lst", utilsListing + boardFileLine("LHA.EXE", 512, "03-09-24", "Another packer"));
    c.failure(board);
    const BuildReport report = build(board, {.jobs = jobs});
    EXPECT_EQ(outcomes(report), "failed, skipped");
    EXPECT_EQ(report.areas[0].errorNumber, deviceIoError);
    EXPECT_EQ(board.contents("www/utils.html")->find("lha.exe") != std::string::npos, c.pageReplaced);
    if (!c.pageReplaced) {
      EXPECT_EQ(board.contents("www/utils.json"), oldList);
    }
    // Each case sets one of these two faults, and both are cleared here so that the cases can
    // share the code.
    board.heal("www/utils.html");
    board.heal("www");
    // The area is converted again even where its new page is already in place: the failed build
    // must not have recorded it as done.
    EXPECT_EQ(outcomes(build(board)), "written, skipped");
  }
}

// "Привет.ZIP", "Мир" in code page 866.
const std::string cyrillicListing = "Files\r\n" + boardFileLine("\x8f\xe0\xa8\xa2\xa5\xe2.ZIP", 100, "03-02-24", "\x8c\xa8\xe0");

TEST(BoardBuildInMemory, EachAreasListIsReadInItsCharsetOrTheSitesDefault) {
  // The site's keys go in front of the sample and the areas behind it, as TOML gives each key to
  // the table header before it. The base_url is there to have the feed made too.
  std::string text = "charset = \"cp866\"\nbase_url = \"https://bbs.example/\"\n" + sampleSiteText;
  // This area names no charset and so takes the site's cp866. The next one sets cp437 for itself,
  // and both get the same bytes, so any difference comes from the charset alone.
  text += "[[area]]\nname = \"cyr\"\ntitle = \"Cyrillic\"\nlisting = \"cyr.lst\"\n";
  text += "[[area]]\nname = \"dos\"\ntitle = \"DOS\"\nlisting = \"dos.lst\"\ncharset = \"cp437\"\n";
  const Site site = parseSite(text, "board.toml");
  MemoryBoard board;
  setUpBoard(board);
  board.write("cyr.lst", cyrillicListing);
  board.write("dos.lst", cyrillicListing);
  ASSERT_EQ(buildExitStatus(build(board, {}, site)), 0);

  const std::string cyrillicName = "\u041F\u0440\u0438\u0432\u0435\u0442.ZIP";
  // The name in UTF-8 with each byte of a Cyrillic letter escaped. The extension is put in lower
  // case but the first letter is not: %D0%9F is still the capital.
  const std::string cyrillicLink = "files/cyr/%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82.zip";
  EXPECT_NE(board.contents("www/cyr.json")->find("{\"name\":\"" + cyrillicName + "\",\"link\":\"" + cyrillicLink + "\""),
            std::string::npos)
      << *board.contents("www/cyr.json");
  // The same bytes read as code page 437: 0x8F, a Cyrillic capital in 866, is an A with a ring
  // here.
  EXPECT_NE(board.contents("www/dos.json")->find("{\"name\":\"\u00C5\u03B1\u00BF\u00F3\u00D1\u0393.ZIP\""),
            std::string::npos)
      << *board.contents("www/dos.json");
  // The new-files page and the feed are made of the same records.
  for (const char* path : {"www/new.html", "www/new.xml"}) {
    const std::string made = *board.contents(path);
    EXPECT_NE(made.find(cyrillicName), std::string::npos) << path << "\n" << made;
    EXPECT_NE(made.find("\u041C\u0438\u0440"), std::string::npos) << path << "\n" << made;
  }
  EXPECT_NE(board.contents("www/new.html")->find("<a href=\"" + cyrillicLink + "\">" + cyrillicName + "</a>"),
            std::string::npos);
  // The classic area page keeps the listing's bytes.
  EXPECT_NE(board.contents("www/cyr.html")->find(">\x8f\xe0\xa8\xa2\xa5\xe2.zip<"), std::string::npos);
}

TEST(BoardBuildInMemory, ParallelJobsWriteWhatOneJobWrites) {
  std::string text = sampleSiteText;
  // With the two areas of the sample this makes ten, more than four jobs can take at once and
  // fewer than thirty-two.
  for (int area = 0; area < 8; ++area) {
    const std::string name = "more" + std::to_string(area);
    text += "[[area]]\nname = \"" + name + "\"\ntitle = \"More\"\nlisting = \"" + name + ".lst\"\n";
  }
  const Site site = parseSite(text, "board.toml");
  const auto setUpMore = [](MemoryBoard& board) {
    setUpBoard(board);
    for (int area = 0; area < 8; ++area) {
      // The size is the area's number, from 0 to 7, so no two lists are alike and an output that
      // ends up under another area's name is noticed.
      board.write("more" + std::to_string(area) + ".lst", "More\r\n" + boardFileLine("F.ZIP", area, "03-01-24", "A file"));
    }
  };
  MemoryBoard one;
  setUpMore(one);
  const BuildReport alone = build(one, {}, site);
  // Four jobs share the areas; thirty-two read each area's list beside its
  // page.
  for (const unsigned jobs : {4u, 32u}) {
    SCOPED_TRACE(jobs);
    MemoryBoard many;
    setUpMore(many);
    const BuildReport together = build(many, {.jobs = jobs}, site);
    EXPECT_EQ(outcomes(together), outcomes(alone));
    EXPECT_EQ(buildExitStatus(together), 0);
    // The paths must agree before the contents are compared. A stray temporary file of a parallel
    // build would show here.
    ASSERT_EQ(many.paths(), one.paths());
    for (const std::string& path : one.paths()) {
      // The state holds the pages' times, which the order of the jobs decides.
      if (path != statePath) {
        EXPECT_EQ(many.contents(path), one.contents(path)) << path;
      }
    }
  }
}

// The progress line's bytes are the listings' once, however many readings
// a job makes of one: with four jobs for one area, its list is read beside
// its page.
TEST(BoardBuildInMemory, ProgressCountsEachListingsBytesOnce) {
  for (const unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE(jobs);
    MemoryBoard board;
    setUpBoard(board);
    ASSERT_EQ(outcomes(build(board)), "written, written");
    // Just utils is read in the second build. The skipped games listing must add nothing to the
    // count.
    board.touch("utils.lst");
    BuildProgress progress;
    // Called directly, since build() passes no progress counter.
    const BuildReport report = buildBoard({theSite(), board, today, jobs, false, nullptr, &progress, nullptr});
    EXPECT_EQ(outcomes(report), "written, skipped");
    // Equal to the size of one listing. With four jobs the same text is read twice, and counting
    // each reading would give double.
    EXPECT_EQ(progress.bytesRead.load(), static_cast<std::int64_t>(utilsListing.size()));
  }
}

// The board's feed and footer line on every modern page of a build that
// writes a feed; on no page of a build that writes none, and on no classic
// page, which stays as it always was.
TEST(BoardBuildInMemory, ModernPagesLinkTheFeedAndCarryTheBoardsFooterLine) {
  // The angle brackets in the text show whether it is escaped on its way into the page.
  const std::string keys =
      "footer_text = \"The <Lantern> Room\"\nfooter_link = \"telnet://bbs.example.org/\"\n";
  // The file name has a space, which must become %20 in a link while the file on the board keeps
  // it.
  const std::string feedKeys = "base_url = \"https://bbs.example.org/files/\"\nfeed = \"new files.xml\"\n";
  const std::string headLink =
      "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"Atom feed\" href=\"new%20files.xml\">\n";
  const std::string footerLine =
      "<footer><p class=\"board\"><a href=\"telnet://bbs.example.org/\">The &lt;Lantern&gt; Room</a></p>"
      "<p>Made with <a href=\"https://example.org/dirlume/\">DIRLUME</a> 2.02R</p></footer>";
  const std::vector<std::string> pages = {"www/index.html", "www/new.html", "www/utils.html", "www/games.html"};
  // The format and the keys of a site, and what its pages must show. Written and linked are
  // separate because a classic site writes the feed without linking to it.
  struct Case {
    std::string format;
    std::string siteKeys;
    bool feedWritten;
    bool feedLinked;
    bool footerShown;
  };
  const Case cases[] = {
      {"modern", keys + feedKeys, true, true, true},
      {"modern", keys + "feed = \"new files.xml\"\n", false, false, true},  // no base_url: no feed
      {"classic", keys + feedKeys, true, false, false},
  };
  // The sample board with the format each case gives it.
  std::string unformatted = sampleSiteText;
  // Takes out the sample's own format line, as TOML does not allow the same key twice and each
  // case puts its own in front.
  unformatted.erase(unformatted.find(sampleSiteFormatLine), sampleSiteFormatLine.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format + "\n" + c.siteKeys);
    const Site site = parseSite("format = \"" + c.format + "\"\n" + c.siteKeys + unformatted, "board.toml");
    MemoryBoard board;
    setUpBoard(board);
    ASSERT_EQ(buildExitStatus(build(board, {}, site)), 0);
    EXPECT_EQ(board.contents("www/new files.xml").has_value(), c.feedWritten);
    for (const std::string& path : pages) {
      // A page that is missing is searched as empty text, which fails the checks that expect
      // something instead of reading an empty optional.
      const std::string page = board.contents(path).value_or("");
      EXPECT_EQ(page.find(headLink) != std::string::npos, c.feedLinked) << path;
      // Looser than the check of the whole link, so that a page meant to have no feed link is also
      // caught with one written in another way. The shorter footer check below does the same for
      // the footer.
      EXPECT_EQ(page.find("Atom feed") != std::string::npos, c.feedLinked) << path;
      EXPECT_EQ(page.find(footerLine) != std::string::npos, c.footerShown) << path;
      EXPECT_EQ(page.find("Lantern&gt; Room</a></p>") != std::string::npos, c.footerShown) << path;
    }
    if (c.format == "classic") {
      // The same board built from the sample text as it is, without the feed and footer keys.
      // Equal pages show that these keys change not one byte of the classic format.
      MemoryBoard plain;
      setUpBoard(plain);
      build(plain, {}, parseSite(sampleSiteText, "board.toml"));
      for (const std::string& path : pages) EXPECT_EQ(board.contents(path), plain.contents(path)) << path;
    }
    if (c.feedLinked) {
      // The index names the feed a second time, in its visible text beside the number of days. The
      // two escaped bytes are a middle dot in UTF-8.
      EXPECT_NE(board.contents("www/index.html")->find(
                    "in the last 30 days \xC2\xB7 <a type=\"application/atom+xml\" href=\"new%20files.xml\">"
                    "Atom feed</a></p>"),
                std::string::npos);
    }
  }
}

}  // namespace
}  // namespace dirlume
