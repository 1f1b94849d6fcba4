// A whole-board build on a board held in memory, with no disk: what is
// skipped and what is converted again, a failing area or board file, the
// state file lost or damaged, the lock of another build, a stop in the
// middle, and the same pages from parallel jobs.
#include "app/board_build.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/build_state.h"
#include "errors/run_error.h"
#include "site/site_file.h"
#include "support/memory_board.h"
#include "support/sample_board.h"
#include "support/wait_until.h"

namespace dirlume {
namespace {

using namespace std::chrono_literals;

const CalendarDate today{2024, 3, 10};

const std::string utilsListing =
    "Utilities\r\n" + boardFileLine("ARJ.EXE", 1000, "01-15-96", "Packer") + boardFileLine("PKZ.ZIP", 24, "03-02-24", "Zip");
const std::string gamesListing = "Games\r\n" + boardFileLine("DOOM.ZIP", 2048, "12-31-93", "Doom");


const std::string statePath = "www/.dirlume-state";

const Site& theSite() {
  static const Site site = parseSite(sampleSiteText, "board.toml");
  return site;
}

// The site file and the listings, as the sysop left them.
void setUpBoard(MemoryBoard& board) {
  board.write("board.toml", sampleSiteText);
  board.write("utils.lst", utilsListing);
  board.write("games.lst", gamesListing);
}

struct Build {
  bool force = false;
  unsigned jobs = 1;
  const std::atomic<bool>* stop = nullptr;
};

BuildReport build(MemoryBoard& board, Build how = {}, const Site& site = theSite()) {
  return buildBoard({site, board, today, how.jobs, how.force, how.stop, nullptr});
}

// What became of each area, in the site's order: "written, skipped".
std::string outcomes(const BuildReport& report) {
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

std::int64_t timeOf(MemoryBoard& board, const std::string& path) {
  const auto time = board.fileTime(path);
  return time ? time->modifiedNanoseconds : -1;
}

const std::string utilsRow =
    "<a href=\"utils.html\">Utilities</a></TD><TD ALIGN=RIGHT VALIGN=TOP>2</TD>"
    "<TD ALIGN=RIGHT VALIGN=TOP>1.0 KB</TD><TD ALIGN=MIDDLE VALIGN=TOP>03-02-24</TD><TD>Tools";

TEST(BoardBuildInMemory, FirstBuildWritesEveryAreaThenTheBoardsOwnFiles) {
  MemoryBoard board;
  setUpBoard(board);
  const BuildReport report = build(board);
  EXPECT_EQ(outcomes(report), "written, written");
  EXPECT_EQ(buildExitStatus(report), 0);
  EXPECT_EQ(report.written, (std::vector<std::string>{"www/new.html", "www/site.json", "www/index.html"}));
  EXPECT_TRUE(report.feedWithoutAddress);
  EXPECT_EQ(board.paths(), (std::vector<std::string>{"board.toml", "games.lst", "utils.lst", statePath,
                                                     "www/games.html", "www/games.json", "www/index.html",
                                                     "www/new.html", "www/site.json", "www/utils.html",
                                                     "www/utils.json"}));
  EXPECT_NE(board.contents("www/index.html")->find(utilsRow), std::string::npos);
  EXPECT_NE(board.contents("www/new.html")->find("pkz.zip"), std::string::npos) << "new within 30 days";
}

TEST(BoardBuildInMemory, WhatChangedIsConvertedAgainAndWhatIsUpToDateIsSkipped) {
  struct Case {
    const char* what;
    std::function<void(MemoryBoard&)> change;
    bool force;
    std::string outcomes;
    bool boardFilesWritten;
  };
  const Case cases[] = {
      {"nothing changed", [](MemoryBoard&) {}, false, "skipped, skipped", false},
      {"a listing edited", [](MemoryBoard& board) { board.touch("utils.lst"); }, false, "written, skipped", true},
      {"the site file edited", [](MemoryBoard& board) { board.touch("board.toml"); }, false, "written, written", true},
      {"forced", [](MemoryBoard&) {}, true, "written, written", true},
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
    const std::int64_t indexTime = timeOf(board, "www/index.html");

    const BuildReport report = build(board, {.force = c.force});
    EXPECT_EQ(outcomes(report), c.outcomes);
    EXPECT_EQ(!report.written.empty(), c.boardFilesWritten);
    EXPECT_EQ(timeOf(board, "www/index.html") != indexTime, c.boardFilesWritten);
    EXPECT_TRUE(board.contents("www/utils.json").has_value());
    EXPECT_EQ(outcomes(build(board)), "skipped, skipped") << "up to date once built";
  }
}

TEST(BoardBuildInMemory, FailingAreaIsReportedAndKeepsItsOldPageWhileTheOthersAreWritten) {
  struct Case {
    const char* what;
    std::function<void(MemoryBoard&)> failure;
    int number;
    std::string subject;
  };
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
    const auto oldPage = board.contents("www/utils.html");
    const auto oldList = board.contents("www/utils.json");
    const std::int64_t gamesTime = timeOf(board, "www/games.html");
    c.failure(board);
    const auto paths = board.paths();

    const BuildReport report = build(board, {.force = true});
    EXPECT_EQ(outcomes(report), "failed, written");
    EXPECT_EQ(report.areas[0].errorNumber, c.number);
    EXPECT_EQ(report.areas[0].subject, c.subject);
    EXPECT_EQ(buildExitStatus(report), c.number);
    EXPECT_EQ(board.contents("www/utils.html"), oldPage);
    EXPECT_EQ(board.contents("www/utils.json"), oldList);
    EXPECT_GT(timeOf(board, "www/games.html"), gamesTime);
    EXPECT_EQ(report.written.back(), "www/index.html");
    EXPECT_NE(board.contents("www/index.html")->find(utilsRow), std::string::npos) << "the area keeps its line";
    EXPECT_EQ(board.paths(), paths) << "nothing half-written is left";
  }
}

TEST(BoardBuildInMemory, BoardFileThatFailsIsReportedUnderItsName) {
  struct Case {
    const char* what;
    std::function<void(MemoryBoard&)> failure;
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryBoard board;
    setUpBoard(board);
    c.failure(board);
    const BuildReport report = build(board);
    EXPECT_EQ(outcomes(report), "written, written");
    ASSERT_EQ(report.boardFailures.size(), 1u);
    EXPECT_EQ(report.boardFailures[0].errorNumber, c.failed.errorNumber);
    EXPECT_EQ(report.boardFailures[0].subject, c.failed.subject);
    EXPECT_EQ(report.written, c.written);
    EXPECT_EQ(buildExitStatus(report), c.failed.errorNumber);
  }
}

TEST(BoardBuildInMemory, LostOrDamagedStateConvertsTheAreasItNoLongerTellsOf) {
  // The state with one field of the games area's line made negative.
  const auto damageGames = [](MemoryBoard& board) {
    std::string state = *board.contents(statePath);
    const std::string games = "area\tgames\tgames.html\t";
    state.insert(state.find(games) + games.size(), 1, '-');
    board.write(statePath, state);
  };
  struct Case {
    const char* what;
    std::function<void(MemoryBoard&)> damage;
    std::string outcomes;
  };
  const Case cases[] = {
      {"lost", [](MemoryBoard& board) { board.remove(statePath); }, "written, written"},
      {"empty", [](MemoryBoard& board) { board.write(statePath, ""); }, "written, written"},
      {"an older layout", [](MemoryBoard& board) { board.write(statePath, "dirlume build state 1\nutils\tx\n"); },
       "written, written"},
      {"not a state file", [](MemoryBoard& board) { board.write(statePath, "\x01\x02 not a state file"); },
       "written, written"},
      {"unreadable", [](MemoryBoard& board) { board.failReading(statePath, {0, deviceIoError}); },
       "written, written"},
      {"one area's line damaged", damageGames, "skipped, written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryBoard board;
    setUpBoard(board);
    ASSERT_EQ(outcomes(build(board)), "written, written");
    const auto index = board.contents("www/index.html");
    c.damage(board);

    const BuildReport report = build(board);
    EXPECT_EQ(outcomes(report), c.outcomes);
    EXPECT_EQ(buildExitStatus(report), 0);
    EXPECT_EQ(board.contents("www/index.html"), index);
    EXPECT_EQ(parseState(board.contents(statePath).value_or("")).areas.size(), 2u) << "written whole again";
  }
}

TEST(BoardBuildInMemory, BuildWaitsWhileAnotherBuildHoldsTheLock) {
  MemoryBoard board;
  setUpBoard(board);
  int freeWaits = 0;
  {
    const auto lock = lockBoard(board, theSite(), {[&] { ++freeWaits; }});
    EXPECT_TRUE(board.lockHeld("www"));
  }
  EXPECT_EQ(freeWaits, 0) << "a free lock is taken at once";
  EXPECT_FALSE(board.lockHeld("www")) << "let go with the lock";

  board.holdLockElsewhere("www");
  std::atomic<int> waits{0};
  BuildReport report;
  std::thread second([&] {
    const auto lock = lockBoard(board, theSite(), {[&] { ++waits; }});
    report = build(board);
  });
  ASSERT_TRUE(waitUntil([&] { return waits > 0; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(board.contents("www/utils.html").has_value()) << "written while the other build runs";
  board.releaseLockElsewhere("www");
  second.join();
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(outcomes(report), "written, written");
  EXPECT_FALSE(board.lockHeld("www"));
}

TEST(BoardBuildInMemory, WaitWithALimitGivesUpWithoutWritingAnything) {
  MemoryBoard board;
  setUpBoard(board);
  board.holdLockElsewhere("www");
  int waits = 0;
  EXPECT_EQ(lockBoard(board, theSite(), {[&] { ++waits; }, 20ms}), nullptr);
  EXPECT_EQ(waits, 1);
  EXPECT_FALSE(board.lockHeld("www"));
  EXPECT_FALSE(board.contents("www/utils.html").has_value());
}

TEST(BoardBuildInMemory, AnotherUsersLinkToAnyOutputIsRefusedBeforeTheLockIsTaken) {
  for (const char* planted : {"www", "www/.dirlume.lock", "www/utils.html", "www/games.json",
                                     "www/.dirlume-state", "www/new.html", "www/new.xml", "www/site.json", "www/index.html"}) {
    SCOPED_TRACE(planted);
    MemoryBoard board;
    setUpBoard(board);
    board.plantForeignLink(planted);
    const auto paths = board.paths();
    try {
      lockBoard(board, theSite(), {});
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
  board.write("utils.lst", utilsListing + boardFileLine("LHA.EXE", 512, "03-09-24", "Another packer"));
  board.write("games.lst", gamesListing + boardFileLine("QUAKE.ZIP", 4096, "06-22-96", "Quake"));

  // The stop comes once the first area is done, as the second opens its listing.
  std::atomic<bool> stop{false};
  board.whenOpened("games.lst", [&] { stop = true; });
  const BuildReport stopped = build(board, {.stop = &stop});
  EXPECT_EQ(outcomes(stopped), "written, stopped");
  EXPECT_TRUE(stopped.stopped);
  EXPECT_NE(board.contents("www/utils.html")->find("lha.exe"), std::string::npos);
  EXPECT_EQ(board.contents("www/games.html"), oldGames);
  EXPECT_EQ(board.contents("www/games.json"), oldGamesList);
  EXPECT_EQ(stopped.written, std::vector<std::string>{});
  EXPECT_EQ(board.contents("www/index.html"), oldIndex) << "the index waits for a whole build";

  board.whenOpened("games.lst", {});
  const BuildReport next = build(board);
  EXPECT_EQ(outcomes(next), "skipped, written") << "the page replaced before the stop is known";
  EXPECT_NE(board.contents("www/new.html")->find("lha.exe"), std::string::npos);
}

// "Привет.ZIP", "Мир" in code page 866.
const std::string cyrillicListing = "Files\r\n" + boardFileLine("\x8f\xe0\xa8\xa2\xa5\xe2.ZIP", 100, "03-02-24", "\x8c\xa8\xe0");

TEST(BoardBuildInMemory, EachAreasListIsReadInItsCharsetOrTheSitesDefault) {
  std::string text = "charset = \"cp866\"\nbase_url = \"https://bbs.example/\"\n" + sampleSiteText;
  text += "[[area]]\nname = \"cyr\"\ntitle = \"Cyrillic\"\nlisting = \"cyr.lst\"\n";
  text += "[[area]]\nname = \"dos\"\ntitle = \"DOS\"\nlisting = \"dos.lst\"\ncharset = \"cp437\"\n";
  const Site site = parseSite(text, "board.toml");
  MemoryBoard board;
  setUpBoard(board);
  board.write("cyr.lst", cyrillicListing);
  board.write("dos.lst", cyrillicListing);
  ASSERT_EQ(buildExitStatus(build(board, {}, site)), 0);

  const std::string cyrillicName = "\u041F\u0440\u0438\u0432\u0435\u0442.ZIP";
  const std::string cyrillicLink = "files/cyr/%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82.zip";
  EXPECT_NE(board.contents("www/cyr.json")->find("{\"name\":\"" + cyrillicName + "\",\"link\":\"" + cyrillicLink + "\""),
            std::string::npos)
      << *board.contents("www/cyr.json");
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
  for (int area = 0; area < 8; ++area) {
    const std::string name = "more" + std::to_string(area);
    text += "[[area]]\nname = \"" + name + "\"\ntitle = \"More\"\nlisting = \"" + name + ".lst\"\n";
  }
  const Site site = parseSite(text, "board.toml");
  MemoryBoard one;
  MemoryBoard many;
  for (MemoryBoard* board : {&one, &many}) {
    setUpBoard(*board);
    for (int area = 0; area < 8; ++area) {
      board->write("more" + std::to_string(area) + ".lst", "More\r\n" + boardFileLine("F.ZIP", area, "03-01-24", "A file"));
    }
  }
  const BuildReport alone = build(one, {}, site);
  const BuildReport together = build(many, {.jobs = 4}, site);
  EXPECT_EQ(outcomes(together), outcomes(alone));
  EXPECT_EQ(buildExitStatus(together), 0);
  ASSERT_EQ(many.paths(), one.paths());
  for (const std::string& path : one.paths()) {
    // The state holds the pages' times, which the order of the jobs decides.
    if (path != statePath) {
      EXPECT_EQ(many.contents(path), one.contents(path)) << path;
    }
  }
}

}  // namespace
}  // namespace dirlume
