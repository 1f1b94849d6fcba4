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
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/build_state.h"
#include "render/recent_files.h"
#include "system/byte_view.h"
#include "support/child_process.h"
#include "support/other_build.h"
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
    long peakKilobytes = 0;
  };
  Run build(std::vector<std::string> arguments = {}) {
    std::vector<std::string> command{DIRLUME_BINARY, "build", "board.toml"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildProcess program(command, {.input = "/dev/null", .output = {}, .directory = scratch.path()});
    const auto status = program.wait();
    return {status.value_or(-2), program.output(), program.errors(), program.peakKilobytes().value_or(0)};
  }
  // The run's largest resident size under `kilobytes`; not checked under
  // AddressSanitizer, whose shadow and quarantine outweigh what a build holds.
  static void expectPeakBelow(const Run& run, long kilobytes) {
    EXPECT_GT(run.peakKilobytes, 0);
#if defined(__SANITIZE_ADDRESS__)
    std::cout << "peak memory not checked under AddressSanitizer: " << run.peakKilobytes << " KiB\n";
    static_cast<void>(kilobytes);
#else
    EXPECT_LT(run.peakKilobytes, kilobytes);
#endif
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
  // Modern is the default: the site file need not name it.
  std::string modernSite = sampleSiteText;
  modernSite.replace(modernSite.find(sampleSiteFormatLine), sampleSiteFormatLine.size(), "lang = \"nl\"\n");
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

  fs::remove(scratch / "www" / "site.json");
  EXPECT_EQ(build({"-v"}).output, "skipped www/utils.html (up to date)\nskipped www/games.html (up to date)\n" + boardFiles)
      << "a lost board file is written again, with the others, though no area changed";
  EXPECT_TRUE(fs::exists(scratch / "www" / "site.json"));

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

TEST_F(BoardBuild, StateNotTrustedIsSaidUnderVerboseAndEveryAreaIsConvertedAgain) {
  ASSERT_EQ(build().status, 0);
  const fs::path state = scratch / "www" / ".dirlume-state";
  const std::string wrote =
      "wrote www/utils.html (utils.lst read as pcboard)\nwrote www/games.html (games.lst read as pcboard)\n" + boardFiles;
  // The state's first `from` made `to`; an empty `from`: the state removed.
  struct Case {
    const char* what;
    std::string from;
    std::string to;
    std::string said;
  };
  const Case cases[] = {
      {"a count changed", "\tutils.html\t2\t", "\tutils.html\t9\t",
       "state www/.dirlume-state is damaged: every area is converted\n"},
      {"of another version", "state 4", "state 3",
       "state www/.dirlume-state is of another version: every area is converted\n"},
      {"lost", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.from.empty()) {
      fs::remove(state);
    } else {
      std::string text = readFile(state);
      const std::size_t at = text.find(c.from);
      ASSERT_NE(at, std::string::npos);
      // Joined by appends: GCC 12 warns falsely of std::string::replace.
      std::string damaged = text.substr(0, at);
      damaged.append(c.to).append(text, at + c.from.size());
      writeFile(state, damaged);
    }
    const Run run = build({"-v"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, c.said + wrote);
    EXPECT_EQ(build({"-v"}).output, "skipped www/utils.html (up to date)\nskipped www/games.html (up to date)\n");
  }
}

// The listing date `daysAgo` days before today, as the build's clock has it.
std::string listedDaysAgo(int daysAgo) {
  const std::time_t now = std::time(nullptr) - static_cast<std::time_t>(daysAgo) * 24 * 60 * 60;
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%y", &local);
  return text;
}

TEST_F(BoardBuild, NumberedPagesOfAVeryLargeAreaAreHeldInLittleMemory) {
  // 250,000 files: about 50 MB of rows, held until the area's end tells how
  // many pages there are.
  constexpr int files = 250'000;
  std::string listing = "Files\r\n";
  for (int file = 0; file < files; ++file) {
    listing += boardFileLine(std::string("F").append(std::to_string(file)).append(".ZIP"), file, "01-15-96",
                             "A file with a description of some length");
  }
  writeFile(scratch / "big.lst", listing);
  writeFile(scratch / "board.toml",
            "title = \"Big\"\noutput = \"www\"\nheader_lines = 1\nlink_prefix = \"files/\"\njson = false\n"
            "search = false\n[[area]]\nname = \"big\"\ntitle = \"Big\"\nlisting = \"big.lst\"\n");
  const Run run = build();
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(page("big-125.html").find("F249999.ZIP"), std::string::npos);
  EXPECT_FALSE(fs::exists(scratch / "www" / "big-126.html"));
  expectPeakBelow(run, 48 * 1024);
}

TEST_F(BoardBuild, StateOfABoardOfManyNewFilesStaysSmallAndIsReadInLittleMemory) {
  // 200,000 files of the last three weeks in four areas, each with two lines
  // more of description; the newest file of all in the second area.
  constexpr int areas = 4;
  constexpr int filesPerArea = 50'000;
  std::string site =
      "title = \"Big\"\noutput = \"www\"\nformat = \"classic\"\nheader_lines = 1\nlink_prefix = \"files/\"\n"
      "base_url = \"https://bbs.example/\"\n";
  for (int area = 0; area < areas; ++area) {
    const std::string name = std::string("a").append(std::to_string(area));
    site += "[[area]]\nname = \"" + name + "\"\ntitle = \"Area " + name + "\"\nlisting = \"" + name + ".lst\"\n";
    std::string listing = "Files\r\n";
    if (area == 1) listing += boardFileLine("NEWEST.ZIP", 1, listedDaysAgo(0), "The newest of all");
    for (int file = 0; file < filesPerArea - (area == 1 ? 1 : 0); ++file) {
      listing += boardFileLine(std::string("F").append(std::to_string(file)).append(".ZIP"), file, listedDaysAgo(1 + file % 20),
                               "A file with a description of three lines") +
                 secondaryLine("the second line of its description") + "\r\n" +
                 secondaryLine("and the third line of it") + "\r\n";
    }
    writeFile(scratch / (name + ".lst"), listing);
  }
  writeFile(scratch / "board.toml", site);
  const Run first = build();
  ASSERT_EQ(first.status, 0) << first.errors;
  EXPECT_LT(fs::file_size(scratch / "www" / ".dirlume-state"), 1024u * 1024u) << "only what the new files need";

  const Run again = build({"-v"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.output, "skipped www/a0.html (up to date)\nskipped www/a1.html (up to date)\n"
                          "skipped www/a2.html (up to date)\nskipped www/a3.html (up to date)\n");
  expectPeakBelow(again, 64 * 1024);

  // An area that fails keeps its line of the index and its new files.
  fs::remove(scratch / "a1.lst");
  const Run failed = build();
  EXPECT_EQ(failed.status, 53);
  EXPECT_NE(page("index.html").find("<a href=\"a1.html\">Area a1</a></TD><TD ALIGN=RIGHT VALIGN=TOP>50000</TD>"),
            std::string::npos);
  EXPECT_NE(page("new.html").find("newest.zip"), std::string::npos);
  EXPECT_NE(page("new.xml").find("NEWEST.ZIP"), std::string::npos);
}

// How far process `pid` has read the file `path` it holds open, as
// /proc/PID/fdinfo tells; 0 while it holds it not.
long long readingPosition(pid_t pid, const fs::path& path) {
  const fs::path folder = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code failure;
  const fs::path wanted = fs::canonical(path, failure);
  for (const auto& entry : fs::directory_iterator(folder, failure)) {
    std::error_code unreadable;
    if (fs::read_symlink(entry.path(), unreadable) != wanted) continue;
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + entry.path().filename().string());
    std::string field;
    long long position = 0;
    while (info >> field) {
      if (field == "pos:" && info >> position) return position;
    }
  }
  return 0;
}

// A listing that is still being written when it is read again fails its
// area, which keeps its page, and says what to do about it.
TEST_F(BoardBuild, ListingThatKeepsChangingFailsItsAreaAndSaysToBuildAgain) {
  std::string lines = "Utilities\r\n";
  for (int line = 0; line < 20000; ++line) {
    lines += boardFileLine(std::string("F").append(std::to_string(line)).append(".ZIP"), line, "01-15-96",
                           "A file of the growing listing");
  }
  const fs::path listing = scratch / "utils.lst";
  writeFile(listing, lines);
  ASSERT_EQ(build().status, 0);
  const std::string before = page("utils.html");
  std::atomic<bool> writing{true};
  std::jthread writer([&] {
    for (int line = 0; writing; ++line) {
      std::ofstream(listing, std::ios::binary | std::ios::app)
          << boardFileLine(std::string("G").append(std::to_string(line)).append(".ZIP"), line, "01-15-96", "More");
      std::this_thread::sleep_for(2ms);
    }
  });
  const Run run = build();
  writing = false;
  EXPECT_EQ(run.status, 70);
  EXPECT_EQ(run.errors,
            "dirlume: area utils: utils.lst: changed while it was read; build again once it is no longer being "
            "written (error 70)\n");
  EXPECT_EQ(page("utils.html"), before);
}

TEST_F(BoardBuild, ListingReplacedWhileReadIsNeverPublishedHalfNorKeptAsUpToDate) {
  std::string big = "Utilities\r\n";
  for (int line = 0; line < 300000; ++line) {
    big += boardFileLine(std::string("F").append(std::to_string(line)).append(".ZIP"), line, "01-15-96",
                         "A file of the big listing");
  }
  const std::string small = "Utilities\r\n" + boardFileLine("SMALL.ZIP", 1, "01-15-96", "The small one");
  const fs::path listing = scratch / "utils.lst";
  struct Case {
    const char* what;
    std::function<void()> replace;
  };
  const Case cases[] = {
      {"renamed over", [&] {
         writeFile(scratch / "small.lst", small);
         fs::last_write_time(scratch / "small.lst", fs::last_write_time(listing) - 1h);
         fs::rename(scratch / "small.lst", listing);
       }},
      // The same file's bytes written over and cut to their length at
      // once, as one writer does (an open with O_TRUNC first would leave
      // it empty for as long as the writer is held up, and a build that
      // read it then would rightly find a listing of no lines).
      {"written again in place", [&] {
         const int file = ::open(listing.c_str(), O_WRONLY | O_CLOEXEC);
         ASSERT_GE(file, 0);
         EXPECT_EQ(::pwrite(file, small.data(), small.size(), 0), static_cast<ssize_t>(small.size()));
         EXPECT_EQ(::ftruncate(file, static_cast<off_t>(small.size())), 0);
         ::close(file);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(listing, big);
    ASSERT_EQ(build().status, 0);
    touchLater(listing);
    ChildProcess program({DIRLUME_BINARY, "build", "board.toml"},
                         {.input = "/dev/null", .output = {}, .directory = scratch.path()});
    ASSERT_TRUE(waitUntil([&] { return readingPosition(program.pid(), listing) > 0; }, patientWait))
        << "the listing is read";
    c.replace();
    EXPECT_EQ(program.wait(), std::optional<int>(0)) << program.errors();
    const std::string made = page("utils.html");
    EXPECT_TRUE(made.ends_with(footer));
    const bool whole = made.find(">f299999.zip<") != std::string::npos && made.find("small.zip") == std::string::npos;
    const bool replaced = made.find("small.zip") != std::string::npos && made.find(">f1.zip<") == std::string::npos;
    EXPECT_TRUE(whole || replaced) << "never half of it, nor a mix";

    const Run next = build({"-v"});
    EXPECT_EQ(next.status, 0);
    // The old listing's page is never kept as up to date; the new one's
    // may be converted again (read between the writer's two steps, the
    // listing read is not the one recorded) but is never shown half.
    if (whole) {
      EXPECT_FALSE(next.output.starts_with("skipped www/utils.html")) << next.output;
    }
    EXPECT_NE(page("utils.html").find("small.zip"), std::string::npos);
    EXPECT_EQ(page("utils.html").find(">f1.zip<"), std::string::npos);
  }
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
  EXPECT_EQ(run.errors, "dirlume: board.toml:16:8: area name \"utils\" is already used by the area on line 6\n");
  EXPECT_FALSE(fs::exists(scratch / "www"));
}

TEST_F(BoardBuild, SecondBuildOfTheSameFolderWaitsForTheFirstAndSaysSo) {
  ASSERT_EQ(build().status, 0);
  // Another build holds the lock: this one waits until it lets go, and
  // says so on standard error though it is no terminal.
  OtherBuild other(scratch / "www");
  ASSERT_TRUE(other.holdsLock());
  ChildProcess waiting({DIRLUME_BINARY, "build", "board.toml", "--force"}, {.input = "/dev/null", .output = {}, .directory = scratch.path()});
  EXPECT_TRUE(waitUntil([&] { return !waiting.errors().empty(); }));
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(waiting.running());
  EXPECT_EQ(waiting.errors(), "dirlume: waiting for the other build of www\n");
  other.release();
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
  const Run first = build();
  ASSERT_EQ(first.status, 0) << first.errors;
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
  const CalendarDate day{2024, 3, 10};
  const FileTime older{10, 4000, 7, 70};
  const AreaRecord record{"a.html", {}, {100, 5000}, {}, day, CalendarDate{2024, 4, 1}, older};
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
      {"an older listing renamed into its place", record, "a.html", page, FileTime{10, 4000, 7, 71}, older, false},
      {"the listing written again in place", record, "a.html", page, FileTime{12, 4000, 7, 70}, older, false},
      {"no listing recorded", AreaRecord{"a.html", {}, {100, 5000}, {}, day, std::nullopt, std::nullopt}, "a.html",
       page, older, older, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(areaIsUpToDate(c.record, c.pageName, day, c.page, c.listing, c.site), c.upToDate);
  }
  // The new files kept are enough from the day read for to the day before the one named.
  for (const auto& [when, upToDate] : std::vector<std::pair<CalendarDate, bool>>{
           {{2024, 3, 9}, false}, {{2024, 3, 10}, true}, {{2024, 3, 31}, true}, {{2024, 4, 1}, false}}) {
    EXPECT_EQ(areaIsUpToDate(record, "a.html", when, page, older, older), upToDate) << isoDateText(when);
  }
  AreaRecord forever = record;
  forever.enoughBefore.reset();
  EXPECT_TRUE(areaIsUpToDate(forever, "a.html", CalendarDate{2099, 1, 1}, page, older, older));
}

BuildState sampleState() {
  BuildState state;
  state.built = CalendarDate{2026, 12, 23};
  state.areas["utils"] = {"utils.html", {12, 34567, CalendarDate{2024, 3, 2}}, {890, 1234567890123}, {}};
  state.areas["utils"].recent = {
      {"arj.exe", "files/arj.exe", 1000, CalendarDate{2026, 12, 1}, false, {"Packer \xE2\x98\xBA", "two"}},
      {"gone.zip", "", std::nullopt, CalendarDate{2026, 12, 24}, true, {}}};
  // The row of the first on the third of its area's numbered pages.
  state.areas["utils"].recent[0].anchor = "f-arj.exe";
  state.areas["utils"].recent[0].page = 3;
  state.areas["utils"].recent[1].anchor = "f-gone.zip";
  state.areas["empty"] = {"empty.html", {0, 0, std::nullopt}, {10, 20}, {}};
  state.areas["utils"].listing = FileStamp{1000, 1234567890000, 2049, 123456};
  state.boardFiles["index.html"] = {300, 1234567890999};
  return state;
}

TEST(BuildState, ReadsWhatItWroteAndNothingOfAStateChangedInAnyByte) {
  const BuildState state = sampleState();
  const std::string text = stateText(state);
  const StateReading read = parseState(text);
  EXPECT_EQ(read.problem, StateProblem::none);
  EXPECT_EQ(read.state, state);

  // Every byte changed, every length cut off: nothing of it is trusted.
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (const char other : {'0', '9', '-', '\t', '\n', 'x'}) {
      if (text[at] == other) continue;
      std::string changed = text;
      changed[at] = other;
      const StateReading reading = parseState(changed);
      EXPECT_NE(reading.problem, StateProblem::none) << "byte " << at << " made " << other;
      EXPECT_EQ(reading.state, BuildState{}) << "byte " << at;
    }
  }
  for (std::size_t size = 0; size < text.size(); ++size) {
    EXPECT_EQ(parseState(text.substr(0, size)).problem, StateProblem::damaged) << size << " bytes";
  }
  EXPECT_EQ(parseState(text + "built\t2026-12-24\n").problem, StateProblem::damaged) << "a line after the checksum";
  EXPECT_EQ(parseState("").problem, StateProblem::damaged);

  const std::string lines = text.substr(text.find('\n') + 1, text.rfind("checksum\t") - text.find('\n') - 1);
  EXPECT_EQ(parseState("dirlume build state 2\n" + lines).problem, StateProblem::otherVersion);
  EXPECT_EQ(parseState("dirlume build state 99\n").problem, StateProblem::otherVersion);
  EXPECT_EQ(parseState(sealedStateText(lines)).state, state) << "the seal is what the writer puts on";
  // Lines no writer makes, sealed all the same, are not read either.
  const std::string utils = "area\tutils\tutils.html\t1\t0\t-\t0\t0\t2024-03-10\t-\t-\t-\t-\t-\n";
  for (const std::string& odd :
       {std::string("area\tutils\tutils.html\t-1\t0\t-\t0\t0\t-\t-\t-\t-\t-\t-\n"),
        std::string("area\tutils\tutils.html\t1\t0\t2024-02-30\t0\t0\t-\t-\t-\t-\t-\t-\n"),
        std::string("area\tutils\tutils.html\t1\t0\t-\t0\t0\t-\t-\t-\t-\t-\n"),
        std::string("area\tutils\tutils.html\t1\t0\t-\t0\t0\t-\t-\t1\t2\t3\t-\n"),
        utils + "recent\tutils\tnot a date\t-\t0\ta.zip\t\tf-a.zip\t1\n",
        utils + "recent\tother\t2026-01-01\t-\t0\ta.zip\t\tf-a.zip\t1\n",
        utils + "recent\tutils\t2026-01-01\t-\t0\ta.zip\t\tf-a.zip\t0\n",
        utils + "recent\tutils\t2026-01-01\t-\t0\ta.zip\t\n",
        utils + utils, std::string("something else\n"), std::string("built\t2026-02-30\n")}) {
    EXPECT_EQ(parseState(sealedStateText(odd)).problem, StateProblem::damaged) << odd;
  }
  EXPECT_EQ(parseState(sealedStateText(utils)).state.areas.size(), 1u);
}

TEST(BuildState, KeepsOnlyTheAreasWantedAndNoLineLongerThanAnyItWrites) {
  const std::string text = stateText(sampleState());
  ByteView source(text);
  const StateReading read = readState(source, [](std::string_view name) { return name == "utils"; });
  EXPECT_EQ(read.problem, StateProblem::none);
  EXPECT_EQ(read.state.areas.size(), 1u);
  EXPECT_TRUE(read.state.areas.contains("utils"));

  // No more files, or lines of a description, than the build keeps.
  const std::string utils = "area\tutils\tutils.html\t1\t0\t-\t0\t0\t2024-03-10\t-\t-\t-\t-\t-\n";
  const std::string file = "recent\tutils\t2024-03-09\t-\t0\ta.zip\tfiles/a.zip\tf-a.zip\t1";
  std::string full = utils;
  for (std::size_t count = 0; count < recentFilesKept; ++count) full += file + "\n";
  EXPECT_EQ(parseState(sealedStateText(full)).state.areas.at("utils").recent.size(), recentFilesKept);
  EXPECT_EQ(parseState(sealedStateText(full + file + "\n")).problem, StateProblem::damaged);
  std::string lines;
  for (std::size_t count = 0; count < descriptionLinesShown; ++count) lines += "\tline";
  EXPECT_EQ(parseState(sealedStateText(utils + file + lines + "\n")).problem, StateProblem::none);
  EXPECT_EQ(parseState(sealedStateText(utils + file + lines + "\tone more\n")).problem, StateProblem::damaged);

  // A line of a megabyte is never held whole.
  const std::string longLine = "built\t" + std::string(1024 * 1024, '9') + "\n";
  EXPECT_EQ(parseState(sealedStateText(longLine)).problem, StateProblem::damaged);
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
  EXPECT_NE(page.find("<tr class=\"unavailable\" id=\"f-gone.zip\"><td class=\"name\">gone.zip"), std::string::npos);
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
