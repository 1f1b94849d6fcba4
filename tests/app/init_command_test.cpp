// `dirlume init`: the draft of a site file in memory (which files are
// listings, the area names, DIR.LST's titles, how a listing reads, the TOML
// text as the site file reader takes it), and the program itself on a
// scratch folder, followed by a real build of what it wrote.
#include "app/init_command.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/site_draft.h"
#include "site/site_file.h"
#include "site/site_names.h"
#include "support/child_process.h"
#include "support/listing_lines.h"
#include "support/memory_streams.h"
#include "support/scratch_files.h"

namespace dirlume {
namespace {

namespace fs = std::filesystem;

// Wraps a text as a one-off in-memory source. The string is taken by value and moved in, so a
// temporary or literal can be passed. A literal ends at its first zero byte.
std::unique_ptr<ByteSource> bytes(std::string text) { return std::make_unique<MemorySource>(std::move(text)); }

TEST(SiteDraft, ListingsAreTheFilesWithAListingsEnding) {
  // The ending is matched in any letter case, and only the last one counts, so archive.lst.gz is
  // refused. DIR.LST is refused in both cases because it supplies titles, and a leading dot rules
  // a file out even with a good ending.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"UTILS.LST", true}, {"games.bbs", true},  {"FILES.BBS", true}, {"files.bbs", true}, {"new.TXT", true},
      {"area1.Dir", true}, {"list.json", true},  {"DIR.LST", false},  {"dir.lst", false},  {".hidden.lst", false},
      {"notes.doc", false}, {"lst", false},      {"dirlume.toml", false}, {"archive.lst.gz", false},
  };
  for (const auto& [name, listing] : cases) EXPECT_EQ(isListingName(name), listing) << name;
}

TEST(SiteDraft, AreaNamesFollowTheSiteFileRulesAndDoNotMeet) {
  const std::string longName(40, 'a');
  // Each file is paired by position with the name in expected, and earlier files win: UTILS.LST
  // takes utils, so utils.txt becomes utils-2. The names site, index and new get -2 though no
  // earlier file took them. A name with no usable letters falls back to area.
  const std::vector<std::string> files = {
      "UTILS.LST", "utils.txt", "My Files.bbs", "site.lst", "index.dir", "new.txt", "\xc3\x84\xc3\x96.lst",
      longName + ".lst", longName + ".txt", "--a__b--.lst", "files.bbs", "FILES.BBS",
  };
  // Names stop at 32 characters, suffix included: forty letters are cut to 32, and the second such
  // file keeps 30 so that -2 still fits.
  const std::vector<std::string> expected = {
      "utils", "utils-2", "my-files", "site-2", "index-2", "new-2", "area",
      std::string(32, 'a'), std::string(30, 'a') + "-2", "a__b", "files", "files-2",
  };
  const std::vector<std::string> names = areaNamesFor(files);
  EXPECT_EQ(names, expected);
  // Checks the results against the rule itself, so a wrong entry in expected can't pass unnoticed.
  for (const std::string& name : names) EXPECT_TRUE(isAreaName(name)) << name;
}

TEST(SiteDraft, DirectoryListGivesTitlesByNameOrStemAndSkipsWhatItCannotRead) {
  // The literal is split after \x81 because the b and e that follow are hex digits and would
  // otherwise be read as part of the escape.
  const DirectoryTitles titles = directoryTitles(bytes(
      "C:\\PCB\\MAIN\\UTILS.LST   Utilities and Tools  \r\n"
      "games  Games \x81" "ber alles\r\n"        // code page 437: u with diaeresis
      "demos.lst Demos \xc3\xa9t\xc3\xa9\r\n"  // UTF-8 already
      "lonely\r\n"
      "\r\n"
      "tabbed\tTabs\x07" " and bells\r\n"
      "odd.lst A \xef\xbf\xbf B \xc2\x85 C\r\n"));  // U+FFFF and U+0085, which no page may hold
  // A full path counts by its last part, and letter case is ignored. An entry without an ending,
  // such as games, fits GAMES.BBS by stem, but demos.lst doesn't fit demos.txt. Each unusable
  // character turns into one space, which gives the double and triple spaces below. A name without
  // a title reads the same as one not listed.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"UTILS.LST", "Utilities and Tools"},
      {"utils.lst", "Utilities and Tools"},
      {"GAMES.BBS", "Games \xc3\xbc" "ber alles"},
      {"demos.lst", "Demos \xc3\xa9t\xc3\xa9"},
      {"demos.txt", ""},
      {"lonely.lst", ""},
      {"tabbed.dir", "Tabs  and bells"},
      {"odd.lst", "A   B   C"},
      {"other.lst", ""},
  };
  for (const auto& [file, title] : cases) EXPECT_EQ(directoryTitle(titles, file), title) << file;

  // A line too long for the reader ends the reading; what came before counts.
  const DirectoryTitles cut =
      directoryTitles(bytes("a.lst First\r\nb.lst " + std::string(40000, 'x') + "\r\nc.lst Third\r\n"));
  EXPECT_EQ(directoryTitle(cut, "a.lst"), "First");
  // The third line is well formed, so an empty title here shows that reading stopped at the long
  // line and didn't merely skip it.
  EXPECT_EQ(directoryTitle(cut, "c.lst"), "");
}

TEST(SiteDraft, ListingReadingIsFoundFromItsStart) {
  const std::string file = fileLine("ARJ.EXE", "1000", "01-15-96", "Packer") + "\r\n";
  struct Case {
    std::string listing;
    int headerLines;
    bool fileFound;
    DateOrder order;
  };
  // The header count is the number of lines before the first file line, so the later Heading in
  // the third case adds nothing. After 150 empty lines the count is held at maxGuessedHeaderLines,
  // yet the file still counts as found. With no file line the count is 0, not the number of lines
  // read.
  const std::vector<Case> cases = {
      {file + file, 0, true, DateOrder::mdy},
      {"The Lantern Room\r\n=====\r\n\r\n" + file, 3, true, DateOrder::mdy},
      {"Banner\n" + file + "Heading\n" + file, 1, true, DateOrder::mdy},
      {std::string(150, '\n') + file, maxGuessedHeaderLines, true, DateOrder::mdy},
      {"Nothing here\r\nat all\r\n", 0, false, DateOrder::mdy},
      {"", 0, false, DateOrder::mdy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listing.substr(0, 40));
    const ListingGuess guess = guessReading(bytes(c.listing));
    EXPECT_EQ(guess.layout, ListingLayout::pcboard);
    EXPECT_EQ(guess.headerLines, c.headerLines);
    EXPECT_EQ(guess.fileFound, c.fileFound);
    EXPECT_EQ(guess.dateOrder, c.order);
  }
  // 31 can't be a month, so this date settles day first, just as 15 in 01-15-96 settles month
  // first above.
  const std::string dayFirst = fileLine("A.ZIP", "1", "31-12-93", "a") + "\r\n";
  EXPECT_EQ(guessReading(bytes(dayFirst)).dateOrder, DateOrder::dmy);
}

TEST(SiteDraft, TextIsReadByTheSiteFileReaderAsDrafted) {
  // Quotes, backslashes and letters beyond ASCII in the texts and paths.
  SiteDraft draft{"The \"Lantern\" Room \\ BBS \xc3\xbc", {}};
  draft.areas.push_back({"utils", "Utilities", "UTILS.LST", {ListingLayout::pcboard, DateOrder::mdy, 4, true}});
  draft.areas.push_back(
      {"we-ird", "We \"ird\" \\ \xc3\xa9", "we\"ird\\name.lst", {ListingLayout::pcboard, DateOrder::dmy, 0, false}});
  // The path only tells the reader which folder relative paths start from, hence the board prefix
  // expected below.
  const Site site = parseSite(siteFileText(draft), "board/dirlume.toml");

  EXPECT_EQ(site.title, draft.title);
  EXPECT_EQ(site.output, fs::path("board") / draftOutput);
  EXPECT_EQ(site.format, OutputFormat::modern);
  // Stops the test on a mismatch, since the loop indexes both lists by the same position.
  ASSERT_EQ(site.areas.size(), draft.areas.size());
  for (std::size_t at = 0; at < draft.areas.size(); ++at) {
    const DraftArea& drafted = draft.areas[at];
    const SiteArea& area = site.areas[at];
    SCOPED_TRACE(drafted.name);
    EXPECT_EQ(area.name, drafted.name);
    EXPECT_EQ(area.title, drafted.title);
    EXPECT_EQ(area.listing, fs::path("board") / drafted.listing);
    EXPECT_EQ(area.layout, drafted.reading.layout);
    EXPECT_EQ(area.dateOrder, drafted.reading.dateOrder);
    // The site file reader keeps the header count as text, so the drafted number 4 is compared as
    // "4".
    EXPECT_EQ(area.headerLines, std::to_string(drafted.reading.headerLines));
    EXPECT_EQ(area.linkPrefix, "files/" + drafted.name + "/");
  }
}

// The program run in a scratch folder.
class InitProgram : public ::testing::Test {
 protected:
  struct Run {
    int status;
    std::string output;
    std::string errors;
  };
  Run run(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{DIRLUME_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Running inside the scratch folder lets the tests pass relative names and compare messages
    // exactly, without the scratch path in them.
    ChildProcess program(command, {.input = "/dev/null", .output = {}, .directory = scratch.path()});
    const auto status = program.wait();
    // If wait() gives no status, -2 stands in, which no exit status from 0 to 255 can equal, so
    // the status checks fail.
    return {status.value_or(-2), program.output(), program.errors()};
  }

  // Two listings that should become areas, plus DIR.LST and notes.doc that should not. UTILS.LST
  // has two lines before its first file, and its 01-15-96 settles the date order that 03-02-24
  // leaves open.
  void writeBoard() {
    fs::create_directory(scratch / "lantern");
    writeFile(scratch / "lantern/UTILS.LST", "Utilities\r\n==========\r\n" +
                                                  fileLine("ARJ.EXE", "1000", "01-15-96", "Packer") + "\r\n" +
                                                  secondaryLine("by Robert Jung") + "\r\n" +
                                                  fileLine("PKZ.ZIP", "24", "03-02-24", "Zip") + "\r\n");
    writeFile(scratch / "lantern/games.bbs", fileLine("DOOM.ZIP", "2048", "12-31-93", "Doom") + "\n");
    writeFile(scratch / "lantern/DIR.LST", "UTILS Utilities and Tools\r\nGAMES Games\r\n");
    writeFile(scratch / "lantern/notes.doc", "not a listing");
  }

  // GoogleTest builds a new fixture object for each test, so no test sees another's files.
  ScratchDirectory scratch;
};

TEST_F(InitProgram, WritesASiteFileThatBuildsTheBoardAsItIs) {
  writeBoard();
  const Run init = run({"init", "lantern"});
  ASSERT_EQ(init.status, 0) << init.errors;
  // games comes before utils although capitals sort first as bytes, so the order isn't the plain
  // byte order of the file names.
  EXPECT_EQ(init.output,
            "wrote lantern/dirlume.toml (2 areas)\n"
            "area games: games.bbs read as pcboard (dates mdy, 0 header lines)\n"
            "area utils: UTILS.LST read as pcboard (dates mdy, 2 header lines)\n");
  EXPECT_EQ(init.errors, "");
  EXPECT_EQ(scratch.hiddenNames(), std::vector<std::string>{});

  const Site site = readSiteFile(scratch / "lantern/dirlume.toml");
  // The board folder's own name serves as the site title.
  EXPECT_EQ(site.title, "lantern");
  ASSERT_EQ(site.areas.size(), 2u);
  EXPECT_EQ(site.areas[0].title, "Games");
  EXPECT_EQ(site.areas[1].title, "Utilities and Tools");

  const Run build = run({"build", "lantern/dirlume.toml"});
  ASSERT_EQ(build.status, 0) << build.errors;
  for (const char* page : {"games.html", "utils.html", "index.html"}) {
    EXPECT_TRUE(fs::is_regular_file(scratch / "lantern/site" / page)) << page;
  }
  const std::string utils = readFile(scratch / "lantern/site/utils.html");
  // The link joins the area's files/utils/ prefix with the file name in lower case, though the
  // listing has ARJ.EXE.
  EXPECT_NE(utils.find("files/utils/arj.exe"), std::string::npos);
  EXPECT_NE(utils.find("by Robert Jung"), std::string::npos);
}

// A listing whose name the site file may not hold is left out, so that the
// file written always builds.
TEST_F(InitProgram, NamesNoPageMayHoldAreLeftOut) {
  fs::create_directory(scratch / "odd");
  for (const char* name : {"good.lst", "bad\xc2\x85.lst", "worse\xef\xbf\xbf.lst", "tab\tbed.lst"}) {
    writeFile(scratch / "odd" / name, fileLine("A.ZIP", "1", "01-02-96", "a") + "\n");
  }
  const Run init = run({"init", "odd"});
  ASSERT_EQ(init.status, 0) << init.errors;
  // One line is reported for each of the three refused names; the one with a tab is covered by
  // this count alone.
  EXPECT_EQ(std::count(init.errors.begin(), init.errors.end(), '\n'), 3) << init.errors;
  EXPECT_NE(init.errors.find("odd/bad\xc2\x85.lst: left out"), std::string::npos) << init.errors;
  EXPECT_NE(init.errors.find("odd/worse\xef\xbf\xbf.lst: left out"), std::string::npos) << init.errors;
  const Run build = run({"build", "odd/dirlume.toml"});
  EXPECT_EQ(build.status, 0) << build.errors;
}

TEST_F(InitProgram, CurrentFolderByDefault) {
  writeFile(scratch / "FILES.BBS", fileLine("A.ZIP", "1", "01-02-96", "a") + "\n");
  const Run init = run({"init"});
  ASSERT_EQ(init.status, 0) << init.errors;
  // With no folder argument the path is shown bare. Only the first line is compared, and a single
  // area is worded in the singular.
  EXPECT_EQ(init.output.substr(0, init.output.find('\n')), "wrote dirlume.toml (1 area)");
  EXPECT_EQ(readSiteFile(scratch / "dirlume.toml").areas.at(0).name, "files");
}

TEST_F(InitProgram, NeverWritesOverAnythingOfTheSiteFilesName) {
  writeBoard();
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*plant)(const fs::path& folder);
  };
  const std::vector<Case> cases = {
      {"a site file", [](const fs::path& folder) { writeFile(folder / "dirlume.toml", "title = \"mine\"\n"); }},
      {"a link to a file",
       [](const fs::path& folder) {
         writeFile(folder / "theirs", "kept");
         // The target is relative, so it resolves beside the link, inside the board folder.
         fs::create_symlink("theirs", folder / "dirlume.toml");
       }},
      {"a link that leads nowhere", [](const fs::path& folder) { fs::create_symlink("theirs", folder / "dirlume.toml"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = scratch / "lantern";
    // Removing a link leaves its target, so theirs is removed separately. Removing a missing name
    // is no error, which the first round relies on.
    fs::remove(folder / "dirlume.toml");
    fs::remove(folder / "theirs");
    c.plant(folder);
    // For the link that leads nowhere, exists() is false and there is no content to compare. This
    // list of names covers that case: writing through the link would make theirs appear.
    const std::vector<std::string> before = namesIn(folder);
    const std::string content = fs::exists(folder / "dirlume.toml") ? readFile(folder / "dirlume.toml") : "";

    const Run init = run({"init", "lantern"});
    EXPECT_EQ(init.status, siteFileExistsExitStatus);
    EXPECT_EQ(init.errors, "dirlume: lantern/dirlume.toml: already exists; not written\n");
    EXPECT_EQ(init.output, "");
    EXPECT_EQ(namesIn(folder), before);
    if (fs::exists(folder / "dirlume.toml")) {
      EXPECT_EQ(readFile(folder / "dirlume.toml"), content);
    }
  }
}

TEST_F(InitProgram, FailuresEndWithTheirNumberAndAnEmptyFolderIsTold) {
  const Run missing = run({"init", "nowhere"});
  // The exit status is the same number the message gives in brackets.
  EXPECT_EQ(missing.status, 76);
  EXPECT_EQ(missing.errors, "dirlume: nowhere: Path not found (error 76)\n");

  fs::create_directory(scratch / "empty");
  const Run empty = run({"init", "empty"});
  // A folder without listings is still a success: a site file with no areas is written, and the
  // notice goes to the error stream.
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.output, "wrote empty/dirlume.toml (0 areas)\n");
  EXPECT_NE(empty.errors.find("no listing found"), std::string::npos) << empty.errors;
}

}  // namespace
}  // namespace dirlume
