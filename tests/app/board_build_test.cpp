// `dirlume build` on a small board in a scratch folder, as a sysop and cron
// run it: the pages and the index, what an up-to-date build skips, a
// failing area, a mistake in the site file, two builds at once and a signal
// in the middle of one. The same build on a board in memory is in
// board_build_memory_test.cpp.
#include "app/board_build.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/build_state.h"
#include "support/child_process.h"
#include "support/pages_in_the_writing.h"
#include "support/sample_board.h"
#include "support/scratch_files.h"
#include "support/wait_until.h"

namespace dirlume {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string footer = "<div align=center><p></p></div>";
// What --verbose says of the board's own files after any area was written.
const std::string boardFiles = "wrote www/new.html\nwrote www/site.json\nwrote www/index.html\n";


class BoardBuild : public ::testing::Test {
 protected:
  BoardBuild() {
    writeFile(scratch / "board.toml", sampleSiteText);
    writeFile(scratch / "utils.lst", "Utilities\r\n" + boardFileLine("ARJ.EXE", 1000, "01-15-96", "Packer") +
                                         boardFileLine("PKZ.ZIP", 24, "03-02-24", "Zip"));
    writeFile(scratch / "games.lst", "Games\r\n" + boardFileLine("DOOM.ZIP", 2048, "12-31-93", "Doom"));
  }

  struct Run {
    int status;
    std::string output;
    std::string errors;
  };
  Run build(std::vector<std::string> arguments = {}) {
    std::vector<std::string> command{DIRLUME_BINARY, "build", "board.toml"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildProcess program(command, {.input = "/dev/null", .output = {}, .directory = scratch.path()});
    const auto status = program.wait();
    return {status.value_or(-2), program.output(), program.errors()};
  }
  std::string page(const std::string& name) { return readFile(scratch / "www" / name); }
  fs::file_time_type timeOf(const std::string& name) { return fs::last_write_time(scratch / "www" / name); }
  // Moves a file's time on, as an edit a little later would.
  void touchLater(const fs::path& path) { fs::last_write_time(path, fs::last_write_time(path) + 2s); }

  ScratchDirectory scratch;
};

TEST_F(BoardBuild, WritesEveryPageAndTheIndexAndSaysNothingOnSuccess) {
  const Run run = build();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(namesIn(scratch / "www"),
            (std::vector<std::string>{".dirlume-state", ".dirlume.lock", "games.html", "games.json", "index.html",
                                      "new.html", "site.json", "utils.html", "utils.json"}));
  EXPECT_NE(page("utils.html").find("<a href=\"files/utils/arj.exe\">arj.exe</TD>"), std::string::npos);
  EXPECT_NE(page("utils.html").find("Go back to <a HREF=\"index.html\">Lantern Room</a>"), std::string::npos);
  const std::string index = page("index.html");
  EXPECT_NE(index.find("<TITLE>Lantern Room</TITLE>"), std::string::npos);
  EXPECT_NE(index.find("<a href=\"utils.html\">Utilities</a></TD><TD ALIGN=RIGHT VALIGN=TOP>2</TD>"
                       "<TD ALIGN=RIGHT VALIGN=TOP>1.0 KB</TD><TD ALIGN=MIDDLE VALIGN=TOP>03-02-24</TD><TD>Tools"),
            std::string::npos)
      << index;
  EXPECT_NE(index.find("<a href=\"games.html\">Games</a></TD><TD ALIGN=RIGHT VALIGN=TOP>1</TD>"
                       "<TD ALIGN=RIGHT VALIGN=TOP>2.0 KB</TD><TD ALIGN=MIDDLE VALIGN=TOP>12-31-93</TD>"),
            std::string::npos)
      << index;
  EXPECT_TRUE(index.ends_with(footer));
}

TEST_F(BoardBuild, ModernSiteWritesModernPagesWithItsLanguageAndLinkCase) {
  std::string modernSite = sampleSiteText;
  modernSite.insert(0, "format = \"modern\"\nlang = \"nl\"\n");
  modernSite += "link_case = \"as-is\"\n";
  writeFile(scratch / "board.toml", modernSite);
  ASSERT_EQ(build().status, 0);
  const std::string games = page("games.html");
  EXPECT_TRUE(games.starts_with("<!DOCTYPE html>\n<html lang=\"nl\">")) << games.substr(0, 80);
  EXPECT_NE(games.find("<a href=\"files/games/DOOM.ZIP\">DOOM.ZIP</a>"), std::string::npos);
  EXPECT_NE(page("utils.html").find("<a href=\"files/utils/arj.exe\">ARJ.EXE</a>"), std::string::npos);
  const std::string index = page("index.html");
  EXPECT_TRUE(index.starts_with("<!DOCTYPE html>\n<html lang=\"nl\">"));
  EXPECT_NE(index.find("<tr><td class=\"name\"><a href=\"utils.html\">Utilities</a></td>"
                       "<td class=\"files\" data-count=\"2\">2</td>"
                       "<td class=\"size\" data-bytes=\"1024\" title=\"1,024 bytes\">1.0 KB</td>"
                       "<td class=\"date\"><time datetime=\"2024-03-02\">03-02-24</time></td>"
                       "<td class=\"desc\">Tools</td></tr>"),
            std::string::npos)
      << index;
}

TEST_F(BoardBuild, SkipsWhatIsUpToDateAndConvertsWhatChangedOrIsForced) {
  ASSERT_EQ(build().status, 0);
  const auto indexTime = timeOf("index.html");

  Run again = build({"--verbose"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.output, "skipped www/utils.html (up to date)\nskipped www/games.html (up to date)\n");
  EXPECT_EQ(timeOf("index.html"), indexTime) << "nothing changed, nothing rewritten";

  fs::remove(scratch / "www" / "utils.json");
  EXPECT_EQ(build({"-v"}).output, "wrote www/utils.html (utils.lst read as pcboard)\nskipped www/games.html (up to date)\n" + boardFiles)
      << "a lost list is made again with its page";
  EXPECT_TRUE(fs::exists(scratch / "www" / "utils.json"));

  writeFile(scratch / "games.lst", "Games\r\n" + boardFileLine("DOOM.ZIP", 2048, "12-31-93", "Doom") +
                                       boardFileLine("QUAKE.ZIP", 4096, "06-22-96", "Quake"));
  touchLater(scratch / "games.lst");
  Run changed = build({"-v"});
  EXPECT_EQ(changed.output, "skipped www/utils.html (up to date)\nwrote www/games.html (games.lst read as pcboard)\n" + boardFiles);
  EXPECT_NE(page("index.html").find("<a href=\"games.html\">Games</a></TD><TD ALIGN=RIGHT VALIGN=TOP>2</TD>"),
            std::string::npos);
  EXPECT_NE(page("index.html").find("<a href=\"utils.html\">Utilities</a></TD><TD ALIGN=RIGHT VALIGN=TOP>2</TD>"),
            std::string::npos)
      << "a skipped area keeps its line";

  Run forced = build({"--force", "--verbose", "--jobs", "1"});
  EXPECT_EQ(forced.output, "wrote www/utils.html (utils.lst read as pcboard)\nwrote www/games.html (games.lst read as pcboard)\n" + boardFiles);

  touchLater(scratch / "board.toml");
  EXPECT_EQ(build({"-v"}).output, "wrote www/utils.html (utils.lst read as pcboard)\nwrote www/games.html (games.lst read as pcboard)\n" + boardFiles)
      << "a changed site file changes every page";
}

TEST_F(BoardBuild, FailingAreaKeepsItsPageAndIndexLineWhileTheOthersGoOn) {
  ASSERT_EQ(build().status, 0);
  const std::string oldUtils = page("utils.html");
  fs::remove(scratch / "utils.lst");
  touchLater(scratch / "games.lst");
  writeFile(scratch / "games.lst", "Games\r\n" + boardFileLine("DOOM.ZIP", 2048, "12-31-93", "Doom") +
                                       boardFileLine("QUAKE.ZIP", 4096, "06-22-96", "Quake"));

  const Run run = build({"--force"});
  EXPECT_EQ(run.status, 53);
  EXPECT_EQ(run.errors, "dirlume: area utils: utils.lst: File not found (error 53)\n");
  EXPECT_EQ(page("utils.html"), oldUtils);
  const std::string index = page("index.html");
  EXPECT_NE(index.find("<a href=\"utils.html\">Utilities</a></TD><TD ALIGN=RIGHT VALIGN=TOP>2</TD>"),
            std::string::npos);
  EXPECT_NE(index.find("<a href=\"games.html\">Games</a></TD><TD ALIGN=RIGHT VALIGN=TOP>2</TD>"), std::string::npos);
  EXPECT_EQ(scratch.hiddenNames(), std::vector<std::string>{});
}

TEST_F(BoardBuild, MistakeInTheSiteFileStopsBeforeAnythingIsWritten) {
  writeFile(scratch / "board.toml", sampleSiteText + "[[area]]\nname = \"utils\"\ntitle = \"Again\"\nlisting = \"x\"\n");
  const Run run = build();
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "board.toml:15:8: area name \"utils\" is already used by the area on line 5\n");
  EXPECT_FALSE(fs::exists(scratch / "www"));
}

TEST_F(BoardBuild, SecondBuildOfTheSameFolderWaitsForTheFirstAndSaysSo) {
  ASSERT_EQ(build().status, 0);
  // Another build holds the lock: this one waits until it lets go, and
  // says so on standard error though it is no terminal.
  const int lock = ::open((scratch / "www" / ".dirlume.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  struct flock writeLock {};
  writeLock.l_type = F_WRLCK;
  writeLock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(lock, F_OFD_SETLK, &writeLock), 0);
  ChildProcess waiting({DIRLUME_BINARY, "build", "board.toml", "--force"}, {.input = "/dev/null", .output = {}, .directory = scratch.path()});
  EXPECT_TRUE(waitUntil([&] { return !waiting.errors().empty(); }));
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(waiting.running());
  EXPECT_EQ(waiting.errors(), "dirlume: waiting for the other build of www\n");
  ::close(lock);
  EXPECT_EQ(waiting.wait(), std::optional<int>(0));
}

TEST_F(BoardBuild, SignalInTheMiddleLeavesEveryPageOldOrNewAndNoTemporaryFile) {
  // Listings large enough that the build is still converting when the signal comes.
  std::string big = "Big\r\n";
  for (int line = 0; line < 200000; ++line) {
    big += boardFileLine(std::string("F").append(std::to_string(line)).append(".ZIP"), line, "01-15-96", "A file");
  }
  std::string site = sampleSiteText;
  for (int area = 0; area < 6; ++area) {
    writeFile(scratch / std::string("big").append(std::to_string(area)).append(".lst"), big);
    const std::string name = std::string("big").append(std::to_string(area));
    site.append("[[area]]\nname = \"").append(name).append("\"\ntitle = \"Big\"\nlisting = \"").append(name).append(".lst\"\n");
  }
  writeFile(scratch / "board.toml", site);
  ASSERT_EQ(build().status, 0);
  const std::string oldIndex = page("index.html");

  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    ChildProcess program({DIRLUME_BINARY, "build", "board.toml", "--force", "--jobs", "2"},
                         {.input = "/dev/null", .output = {}, .directory = scratch.path()});
    // Once a page's temporary file is there, the build is in the middle.
    waitUntil([&] { return !pagesInTheWriting(program.pid(), scratch / "www", ".big").empty(); }, patientWait);
    ::kill(program.pid(), signalNumber);
    EXPECT_EQ(program.wait(), std::optional<int>(128 + signalNumber));
    EXPECT_EQ(hiddenNamesIn(scratch / "www"), (std::vector<std::string>{".dirlume-state", ".dirlume.lock"}));
    for (const std::string& name : namesIn(scratch / "www")) {
      if (name.ends_with(".html")) {
        EXPECT_TRUE(page(name).ends_with(footer)) << name;
      }
    }
    EXPECT_EQ(page("index.html"), oldIndex);
  }
}

TEST(AreaIsUpToDate, OnlyAPageAsTheBuildLeftItAndNewerThanListingAndSite) {
  const FileTime page{100, 5000};
  const AreaRecord record{"a.html", {}, {100, 5000}, {}};
  const FileTime older{10, 4000};
  const FileTime newer{10, 6000};
  struct Case {
    const char* what;
    std::optional<AreaRecord> record;
    std::string pageName;
    std::optional<FileTime> page, listing, site;
    bool upToDate;
  };
  const Case cases[] = {
      {"as left, newer than both", record, "a.html", page, older, older, true},
      {"listing newer", record, "a.html", page, newer, older, false},
      {"site file newer", record, "a.html", page, older, newer, false},
      {"page changed by hand", record, "a.html", FileTime{101, 5000}, older, older, false},
      {"page renamed in the site", record, "b.html", page, older, older, false},
      {"no record", std::nullopt, "a.html", page, older, older, false},
      {"no page", record, "a.html", std::nullopt, older, older, false},
      {"no listing", record, "a.html", page, std::nullopt, older, false},
      {"same time as the listing", record, "a.html", page, FileTime{1, 5000}, older, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(areaIsUpToDate(c.record, c.pageName, c.page, c.listing, c.site), c.upToDate);
  }
}

TEST(BuildState, ReadsWhatItWroteAndLeavesOutWhatIsDamaged) {
  BuildState state;
  state.built = CalendarDate{2026, 12, 23};
  state.areas["utils"] = {"utils.html", {12, 34567, CalendarDate{2024, 3, 2}}, {890, 1234567890123}, {}};
  state.areas["utils"].recent = {
      {"arj.exe", "files/arj.exe", 1000, CalendarDate{2026, 12, 1}, false, {"Packer \xE2\x98\xBA", "two"}},
      {"gone.zip", "", std::nullopt, CalendarDate{2026, 12, 24}, true, {}}};
  state.areas["empty"] = {"empty.html", {0, 0, std::nullopt}, {10, 20}, {}};
  const std::string text = stateText(state);
  EXPECT_EQ(parseState(text), state);

  const std::string head = "dirlume build state 2\n";
  const std::string utils = "area\tutils\tutils.html\t1\t0\t-\t0\t0\n";
  EXPECT_EQ(parseState(text.substr(0, text.size() - 1)).areas.size(), 1u) << "a line cut off";
  EXPECT_EQ(parseState(text.substr(0, text.size() - 8)).areas.count("utils"), 0u) << "a recent file cut off";
  EXPECT_EQ(parseState("dirlume build state 1\n" + text.substr(text.find('\n') + 1)).areas.size(), 0u);
  EXPECT_EQ(parseState(head + "area\tutils\tutils.html\t-1\t0\t-\t0\t0\n").areas.size(), 0u);
  EXPECT_EQ(parseState(head + "area\tutils\tutils.html\t1\t0\t2024-02-30\t0\t0\n").areas.size(), 0u);
  EXPECT_EQ(parseState(head + utils).areas.size(), 1u);
  EXPECT_EQ(parseState(head + utils + "recent\tutils\tnot a date\t-\t0\ta.zip\t\n").areas.size(), 0u)
      << "an area whose recent files are damaged is converted again";
  EXPECT_EQ(parseState(head + utils + "recent\tother\t2026-01-01\t-\t0\ta.zip\t\n").areas.size(), 1u);
  EXPECT_EQ(parseState("").areas.size(), 0u);
}

}  // namespace
}  // namespace dirlume

namespace dirlume {
namespace {

// A real build of an area with a files folder, on disk: a DOS board's
// upper-case files found from lower-case names, a removed file, an
// unlisted one, and a link to a file outside the folder that is neither
// listed, hashed nor read; `sha256sum -c` accepts what is written.
TEST(BoardBuildFilesFolder, RealFolderIsReadSafelyAndItsChecksumsPassSha256sum) {
  ScratchDirectory scratch;
  const fs::path folder = scratch / "dl" / "utils";
  fs::create_directories(folder);
  writeFile(folder / "ARJ.EXE", std::string(1000, 'a'));
  writeFile(folder / "NEW.ZIP", "new");
  writeFile(scratch / "outside.txt", "not a download");
  fs::create_symlink(scratch / "outside.txt", folder / "SHADOW");
  writeFile(scratch / "board.toml", "title = \"T\"\noutput = \"www\"\nformat = \"modern\"\n"
                                    "link_prefix = \"files/{name}/\"\nfiles = \"dl/{name}\"\nheader_lines = 1\n"
                                    "[[area]]\nname = \"utils\"\ntitle = \"Utilities\"\nlisting = \"utils.lst\"\n");
  writeFile(scratch / "utils.lst", "Utilities\r\n" + boardFileLine("arj.exe", 1000, "01-15-96", "Packer") +
                                       boardFileLine("gone.zip", 24, "03-02-24", "Removed"));
  ChildProcess program({DIRLUME_BINARY, "build", "board.toml", "--verbose"},
                       {.input = "/dev/null", .output = {}, .directory = scratch.path()});
  ASSERT_EQ(program.wait(), 0) << program.errors();
  EXPECT_NE(program.output().find("not listed: dl/utils/NEW.ZIP"), std::string::npos) << program.output();
  EXPECT_NE(program.errors().find("skipped dl/utils/SHADOW: a link that leads outside the folder"), std::string::npos);
  EXPECT_NE(program.errors().find("1 file in the files folders that no listing names"), std::string::npos);

  const std::string page = readFile(scratch / "www" / "utils.html");
  EXPECT_NE(page.find("<a href=\"files/utils/ARJ.EXE\">arj.exe</a>"), std::string::npos);
  EXPECT_NE(page.find("<tr class=\"unavailable\"><td class=\"name\">gone.zip"), std::string::npos);
  const std::string sums = readFile(scratch / "www" / "utils" / "SHA256SUMS");
  EXPECT_EQ(sums.find("SHADOW"), std::string::npos);
  // The cache's heading and one line for each of the two downloads: the
  // file behind the link was never hashed.
  const std::string cache = readFile(scratch / "www" / ".dirlume-sums");
  EXPECT_EQ(std::count(cache.begin(), cache.end(), '\n'), 3) << cache;
  const ToolResult checked = runTool({"sh", "-c", "cd '" + folder.string() + "' && sha256sum -c --strict '" +
                                                      (scratch / "www" / "utils" / "SHA256SUMS").string() + "'"});
  EXPECT_EQ(checked.status, 0) << checked.output;
  EXPECT_EQ(checked.output, "ARJ.EXE: OK\nNEW.ZIP: OK\n");
}

}  // namespace
}  // namespace dirlume
