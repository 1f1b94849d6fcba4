// A board build whose areas have files folders, in memory: links to the
// names as the disk spells them, listed files the folder lacks, sizes and
// dates that differ, downloads no listing names, a FILES.BBS given the
// disk's sizes and dates, and an area made again when its folder changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "app/board_build.h"
#include "errors/run_error.h"
#include "site/site_file.h"
#include "support/memory_board.h"
#include "support/memory_folders.h"
#include "support/sample_board.h"

namespace dirlume {
namespace {

const CalendarDate today{2024, 3, 10};

// Nanoseconds since the epoch of local noon of the day.
std::int64_t localNoon(int year, int month, int day) {
  // The fields of std::tm count years from 1900 and months from 0, so 2 March 2024 is 124, 2, 2.
  // The -1 below leaves it to mktime whether summer time holds on that day.
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&local)) * 1'000'000'000LL;
}

// `files` goes in before the first [[area]], since a TOML key after that header would belong to
// the area. The first area says nothing of unlisted files and the second shows them, which is why
// NEW.ZIP and EXTRA.LZH fare differently in the tests.
std::string siteText(const std::string& format, const std::string& files) {
  return "title = \"Lantern Room\"\n"
         "output = \"www\"\n"
         "format = \"" + format + "\"\n"
         "link_prefix = \"files/{name}/\"\n" + files +
         "[[area]]\n"
         "name = \"utils\"\n"
         "title = \"Utilities\"\n"
         "listing = \"utils.lst\"\n"
         "header_lines = 1\n"
         "[[area]]\n"
         "name = \"bbs\"\n"
         "title = \"Uploads\"\n"
         "listing = \"FILES.BBS\"\n"
         "layout = \"files-bbs\"\n"
         "unlisted = \"show\"\n";
}

// {name} stands for the area's name, so the two areas read dl/utils and dl/bbs.
const std::string withFolders = "files = \"dl/{name}\"\n";

// Against the folder that Board fills, arj.exe agrees in size and date, pkz.zip is listed with 24
// bytes where the disk has 30, and gone.zip has no file. The names are in small letters here and
// in capitals on disk, so a match must ignore case.
const std::string utilsListing = "Utilities\r\n" + boardFileLine("arj.exe", 1000, "01-15-96", "Packer") +
                                 boardFileLine("pkz.zip", 24, "03-02-24", "Zip") +
                                 boardFileLine("gone.zip", 10, "03-02-24", "Removed");

// One board held in memory, made afresh by each test. What a build writes stays in `disk`, so a
// second build() on the same Board finds the pages and the checksum cache of the first.
struct Board {
  MemoryBoard disk;
  MemoryAreaFolders folders;
  Site site;

  explicit Board(const std::string& text) : site(parseSite(text, "board.toml")) {
    disk.write("board.toml", text);
    disk.write("utils.lst", utilsListing);
    disk.write("FILES.BBS", "UPLOAD.ZIP  An upload\r\n");
    folders.put("dl/utils", "ARJ.EXE", 1000, localNoon(1996, 1, 15));
    folders.put("dl/utils", "PKZ.ZIP", 30, localNoon(2024, 3, 2));
    folders.put("dl/utils", "NEW.ZIP", 5, localNoon(2024, 3, 3));
    folders.put("dl/bbs", "upload.zip", 77, localNoon(2024, 3, 5));
    folders.put("dl/bbs", "EXTRA.LZH", 12, localNoon(2024, 3, 6));
  }
  // Runs two jobs. With `force` an area is made even when nothing has changed since its page,
  // which lets a test count what a build reads again.
  BuildReport build(bool force = false) {
    return buildBoard({site, disk, today, 2, force, nullptr, nullptr, nullptr, &folders});
  }
  // The sum follows from the name and the time alone, so both must be those given to folders.put:
  // the spelling on disk and that file's day.
  std::string sumOf(const std::string& name, int year, int month, int day) {
    return MemoryAreaFolders::madeUpSum(name, localNoon(year, month, day));
  }
  // A missing file reads as empty text, so the tests take an empty page to mean that none was
  // written.
  std::string page(const std::string& name) { return disk.contents("www/" + name).value_or(""); }
  // The page must exist, as the time is taken without a check; call build() first.
  std::int64_t pageTime(const std::string& name) { return disk.fileTime("www/" + name)->modifiedNanoseconds; }
};

// A failure is reported at this line and not at the caller's, so the message carries the text that
// was missing. The test goes on after it.
void expectIn(const std::string& text, const std::string& part) {
  EXPECT_NE(text.find(part), std::string::npos) << "no " << part;
}

TEST(AreaFolderBuild, LinksGoToTheNamesOnDiskAndWhatTheDiskLacksOrAddsIsShownAndCounted) {
  Board board(siteText("modern", withFolders));
  const BuildReport report = board.build();
  // The results stand in the order of the site file: 0 is utils, 1 is bbs. These are ASSERTs
  // because the rest of the test reads the pages and dereferences `reading`.
  ASSERT_EQ(report.areas[0].outcome, AreaOutcome::written);
  ASSERT_EQ(report.areas[1].outcome, AreaOutcome::written);

  const std::string utils = board.page("utils.html");
  expectIn(utils, "<a href=\"files/utils/ARJ.EXE\">arj.exe</a>");
  expectIn(utils, "<a href=\"files/utils/PKZ.ZIP\">pkz.zip</a>");
  expectIn(utils, "<tr class=\"unavailable\" id=\"f-gone.zip\"><td class=\"name\">gone.zip <small class=\"unavailable\">");
  EXPECT_EQ(utils.find("files/utils/gone"), std::string::npos);
  EXPECT_EQ(utils.find("NEW.ZIP"), std::string::npos) << "reported, not shown";
  expectIn(utils, "data-bytes=\"24\"");  // the size as listed, though the disk's is 30
  const std::string utilsList = board.page("utils.json");
  // The name and the permalink keep the listing's spelling, while the link and the checksum go by
  // the name on disk.
  expectIn(utilsList, "{\"name\":\"arj.exe\",\"link\":\"files/utils/ARJ.EXE\",\"permalink\":\"utils.html#f-arj.exe\",\"size\":1000,\"date\":\"1996-01-15\","
                      "\"offline\":false,\"sha256\":\"" +
                          MemoryAreaFolders::madeUpSum("ARJ.EXE", localNoon(1996, 1, 15)) + "\",\"description\"");
  expectIn(utilsList, "{\"name\":\"gone.zip\",\"link\":null,\"permalink\":\"utils.html#f-gone.zip\",\"size\":10,\"date\":\"2024-03-02\",\"offline\":false,"
                      "\"available\":false,");
  EXPECT_EQ(utilsList.find("\"available\":false", utilsList.find("arj.exe")), utilsList.find("\"available\":false"));

  const ReadingReport& found = *report.areas[0].reading;
  // gone.zip is the one unavailable file. pkz.zip is the one that differs, by its 24 bytes against
  // 30; its date agrees, and arj.exe agrees in both.
  EXPECT_EQ(found.unavailable, 1);
  EXPECT_EQ(found.differing, 1);
  EXPECT_EQ(found.unlisted, (std::vector<std::string>{"NEW.ZIP"}));

  // The FILES.BBS lists no size or date: the disk's are shown, and the
  // file it does not name is added after it.
  const std::string bbs = board.page("bbs.html");
  expectIn(bbs, "<a href=\"files/bbs/upload.zip\">UPLOAD.ZIP</a> <a class=\"details\" href=\"bbs/upload.zip.html\">"
                "details</a></td><td class=\"size\" data-bytes=\"77\"");
  expectIn(bbs, "<time datetime=\"2024-03-05\">");
  expectIn(bbs, "<a href=\"files/bbs/EXTRA.LZH\">EXTRA.LZH</a> <a class=\"details\" href=\"bbs/EXTRA.LZH.html\">"
                "details</a></td><td class=\"size\" data-bytes=\"12\"");
  // Both names were found above, so neither position is npos and the comparison is of real places
  // in the page.
  EXPECT_LT(bbs.find("UPLOAD.ZIP"), bbs.find("EXTRA.LZH"));
  expectIn(board.page("bbs.json"), "{\"name\":\"EXTRA.LZH\",\"link\":\"files/bbs/EXTRA.LZH\",\"permalink\":\"bbs.html#f-EXTRA.LZH\",\"size\":12,"
                                   "\"date\":\"2024-03-06\"");
  EXPECT_EQ(report.areas[1].reading->unlisted, (std::vector<std::string>{"EXTRA.LZH"}));
  // A listing that gives no size or date has nothing for the disk to differ from.
  EXPECT_EQ(report.areas[1].reading->differing, 0);
  expectIn(board.page("site.json"), "\"count\":2");
}

TEST(AreaFolderBuild, ClassicPageIsTheSameWithOrWithoutAFilesFolder) {
  Board plain(siteText("classic", ""));
  Board folders(siteText("classic", withFolders));
  plain.build();
  folders.build();
  // Without this check two missing pages would compare as equal, since page() gives empty text for
  // each.
  EXPECT_FALSE(plain.page("utils.html").empty());
  EXPECT_EQ(folders.page("utils.html"), plain.page("utils.html"));
  EXPECT_EQ(folders.page("bbs.html"), plain.page("bbs.html"));
}

TEST(AreaFolderBuild, AreaIsMadeAgainWhenItsFolderChangesAfterItsPage) {
  // Each change is dated one nanosecond after the page, the smallest step that counts as later.
  // The replaced PKZ.ZIP is put with the 24 bytes of the listing.
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so a change reaches what it
    // needs through the Board it is given.
    void (*change)(Board&);
    const char* utils;
  };
  const Case cases[] = {
      {"nothing changed", [](Board&) {}, "skipped"},
      {"a file uploaded", [](Board& b) { b.folders.put("dl/utils", "UP.ZIP", 1, b.pageTime("utils.html") + 1); },
       "written"},
      {"a file replaced", [](Board& b) { b.folders.put("dl/utils", "PKZ.ZIP", 24, b.pageTime("utils.html") + 1); },
       "written"},
      {"a file removed", [](Board& b) { b.folders.remove("dl/utils", "ARJ.EXE", b.pageTime("utils.html") + 1); },
       "written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new board for each case keeps the changes from adding up.
    Board board(siteText("modern", withFolders));
    board.build();
    c.change(board);
    const BuildReport again = board.build();
    EXPECT_EQ(again.areas[0].outcome == AreaOutcome::written ? "written" : "skipped", std::string(c.utils));
    // The folder of bbs is never touched, so a change in one area's folder must not have the other
    // made again.
    EXPECT_EQ(again.areas[1].outcome, AreaOutcome::skipped);
  }
  Board board(siteText("modern", withFolders));
  board.build();
  // A file that is gone has no time of its own to compare, so the moment of the removal is passed
  // along. The listing still names arj.exe, and its row must now say that it is unavailable.
  board.folders.remove("dl/utils", "ARJ.EXE", board.pageTime("utils.html") + 1);
  board.build();
  expectIn(board.page("utils.html"), "<tr class=\"unavailable\" id=\"f-arj.exe\"><td class=\"name\">arj.exe");
}

TEST(AreaFolderBuild, FolderThatCannotBeReadFailsItsAreaAloneAndSkippedEntriesAreReported) {
  Board board(siteText("modern", withFolders));
  // The two areas are given different troubles: the folder of utils fails as a whole, while that
  // of bbs holds one entry that is passed over.
  board.folders.failReading("dl/utils", pathFileAccessError);
  board.folders.skip("dl/bbs", "SHADOW", FolderSkip::linkOutside);
  const BuildReport report = board.build();
  EXPECT_EQ(report.areas[0].outcome, AreaOutcome::failed);
  EXPECT_EQ(report.areas[0].errorNumber, pathFileAccessError);
  // The subject is the folder that failed, not the listing, which could be read.
  EXPECT_EQ(report.areas[0].subject, "dl/utils");
  EXPECT_EQ(report.areas[1].outcome, AreaOutcome::written);
  EXPECT_EQ(report.areas[1].skipped, (std::vector<SkippedEntry>{{"SHADOW", FolderSkip::linkOutside}}));
  // One failed area sets the exit status although the other was written.
  EXPECT_EQ(buildExitStatus(report), pathFileAccessError);
  // Skipped again, its warning is told again.
  EXPECT_EQ(board.build().areas[1].skipped.size(), 1U);
}

TEST(AreaFolderBuild, EachDownloadIsReadForItsChecksumOnceAndListedBesideItsPage) {
  Board board(siteText("modern", withFolders));
  board.build();
  const std::string arj = board.sumOf("ARJ.EXE", 1996, 1, 15);
  // The lines are in order of name, neither that of the listing nor that in which the files were
  // put. NEW.ZIP is among them though the page does not show it, and gone.zip is not, having no
  // file to read.
  const std::string sums = arj + "  ARJ.EXE\n" + board.sumOf("NEW.ZIP", 2024, 3, 3) + "  NEW.ZIP\n" +
                           board.sumOf("PKZ.ZIP", 2024, 3, 2) + "  PKZ.ZIP\n";
  EXPECT_EQ(board.page("utils/SHA256SUMS"), sums);
  EXPECT_EQ(board.page("bbs/SHA256SUMS"), board.sumOf("EXTRA.LZH", 2024, 3, 6) + "  EXTRA.LZH\n" +
                                              board.sumOf("upload.zip", 2024, 3, 5) + "  upload.zip\n");
  expectIn(board.page("utils.html"), "<td class=\"name\" data-sha256=\"" + arj + "\"><a href=\"files/utils/ARJ.EXE\">");
  EXPECT_EQ(board.folders.sumReads("ARJ.EXE"), 1);

  struct Case {
    const char* what;
    void (*change)(Board&);
    // The counts include the read of the first build, so 1 means that the file was not read again
    // and 2 that it was. The replaced PKZ.ZIP keeps its 30 bytes and has a later day, so the time
    // alone must give it away. A damaged cache or one of another version counts as lost: both
    // files are read again and the build still succeeds.
    int arjReads;  // after the change and a forced build
    int pkzReads;
  };
  const Case cases[] = {
      {"nothing changed", [](Board&) {}, 1, 1},
      {"one file replaced", [](Board& b) { b.folders.put("dl/utils", "PKZ.ZIP", 30, localNoon(2024, 3, 9)); }, 1, 2},
      {"the cache lost", [](Board& b) { b.disk.remove("www/.dirlume-sums"); }, 2, 2},
      {"the cache damaged", [](Board& b) { b.disk.write("www/.dirlume-sums", "dirlume checksums 1\n7 1 x\n\xff"); }, 2, 2},
      {"the cache of another version", [](Board& b) { b.disk.write("www/.dirlume-sums", "dirlume checksums 9\n"); },
       2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board again(siteText("modern", withFolders));
    again.build();
    c.change(again);
    // Forced, so that the area is made in each case and the number of reads depends on the cache
    // alone.
    EXPECT_EQ(again.build(true).areas[0].outcome, AreaOutcome::written);
    EXPECT_EQ(again.folders.sumReads("ARJ.EXE"), c.arjReads);
    EXPECT_EQ(again.folders.sumReads("PKZ.ZIP"), c.pkzReads);
    // A checksum read once is known to the build after.
    again.build(true);
    // This holds for the lost and damaged caches too, so the build before must have put a usable
    // one in their place.
    EXPECT_EQ(again.folders.sumReads("ARJ.EXE"), c.arjReads);
  }
}

TEST(AreaFolderBuild, DownloadThatCannotBeReadHasNoChecksumAndLostChecksumsAreWrittenAgain) {
  Board board(siteText("modern", withFolders));
  // The sum of one file fails; the area must still be written, with the other files in its list.
  board.folders.failSum("dl/utils", "NEW.ZIP");
  const BuildReport report = board.build();
  EXPECT_EQ(report.areas[0].outcome, AreaOutcome::written);
  EXPECT_EQ(board.page("utils/SHA256SUMS").find("NEW.ZIP"), std::string::npos);
  EXPECT_NE(board.page("utils/SHA256SUMS").find("ARJ.EXE"), std::string::npos);
  EXPECT_EQ(board.folders.sumReads("NEW.ZIP"), 1);
  board.build(true);
  // The failed attempt counts as a read, so 2 shows that the next build tried again.
  EXPECT_EQ(board.folders.sumReads("NEW.ZIP"), 2) << "no checksum is remembered for it";

  // The page of bbs stays in place and its checksum list goes. The build after is not forced, so
  // the missing list alone must have the area made again. utils is skipped even though NEW.ZIP
  // still has no checksum.
  board.disk.remove("www/bbs/SHA256SUMS");
  const BuildReport again = board.build();
  EXPECT_EQ(again.areas[0].outcome, AreaOutcome::skipped);
  EXPECT_EQ(again.areas[1].outcome, AreaOutcome::written);
  EXPECT_FALSE(board.page("bbs/SHA256SUMS").empty());
}

TEST(AreaFolderBuild, WhatIsInsideAnArchiveIsInItsListReadOnceAndTheRestSayNothing) {
  Board board(siteText("modern", withFolders));
  ArchiveContents zip;
  zip.read = true;
  zip.format = "ZIP 2.0 (deflation)";
  zip.memberCount = 3;
  // Members hold their time in seconds where localNoon gives nanoseconds, hence the division. The
  // three cover a full entry, one with neither size nor date, and a folder.
  zip.members = {{"DOOM.EXE", 1200, localNoon(1993, 9, 25) / 1'000'000'000, false},
                 {"<script>\x81.txt", std::nullopt, std::nullopt, false},
                 {"DATA/", std::nullopt, std::nullopt, true}};
  // Read as code page 437, the byte DB is the full block U+2588. The @X colour codes, the blanks
  // at the end of a line and the empty line are dropped, and the 1A ends the text before "junk".
  // Two lines remain: the block with "Doom", and "v1.9".
  zip.description = "\xDB @X1FDoom@X07\r\nv1.9  \r\n\r\n\x1A junk";
  board.folders.putArchive("dl/utils", "PKZ.ZIP", zip);
  board.build();
  const std::string list = board.page("utils.json");
  expectIn(list, "\"archive\":{\"format\":\"ZIP 2.0 (deflation)\",\"count\":3,\"cut\":false,\"members\":["
                 "{\"name\":\"DOOM.EXE\",\"size\":1200,\"date\":\"1993-09-25\"},"
                 "{\"name\":\"<script>\u00fc.txt\",\"size\":null,\"date\":null},"
                 "{\"name\":\"DATA/\",\"size\":null,\"date\":null,\"folder\":true}],"
                 "\"diz\":[\"\u2588 Doom\",\"v1.9\"]}");
  // The first and the last match are the same place, so there is one archive entry; expectIn above
  // has ruled out that both are npos.
  EXPECT_EQ(list.find("\"archive\""), list.rfind("\"archive\"")) << "the other files are no archives";
  EXPECT_EQ(board.folders.archiveReads("PKZ.ZIP"), 1);

  // Kept with the checksums: a forced build reads no file again, and tells
  // the same.
  board.build(true);
  EXPECT_EQ(board.folders.archiveReads("PKZ.ZIP"), 1);
  // That ARJ.EXE is no archive is remembered as well, or the forced build would have looked into
  // it a second time.
  EXPECT_EQ(board.folders.archiveReads("ARJ.EXE"), 1);
  EXPECT_EQ(board.page("utils.json"), list);
}

TEST(AreaFolderBuild, EachDownloadHasAPageOfItsOwnLinkedBothWaysWithItsRow) {
  Board board(siteText("modern", withFolders));
  ArchiveContents zip;
  zip.read = true;
  zip.format = "ZIP";
  zip.memberCount = 1;
  zip.members = {{"<b>PKZ.EXE</b>", 1200, std::nullopt, false}};
  zip.description = "@X1FPKZip@X07 2.04g\r\n";
  board.folders.putArchive("dl/utils", "PKZ.ZIP", zip);
  // The same contents go to a file whose listing has a description and to one that no listing
  // names, to tell when the carried description is used.
  board.folders.putArchive("dl/bbs", "EXTRA.LZH", zip);
  // The blank in this name must stay in the file name of the page and become %20 in the link to
  // it.
  board.folders.put("dl/bbs", "MY FILE.TXT", 3, localNoon(2024, 3, 1));
  board.build();

  const std::string page = board.page("utils/PKZ.ZIP.html");
  expectIn(page, "<h1>pkz.zip</h1>");
  // The listed size, as in the area's page; the disk has 30 bytes.
  expectIn(page, "<dt>Size</dt><dd>24 bytes</dd>");
  expectIn(page, "<time datetime=\"2024-03-02\">");
  expectIn(page, "<dt>Description</dt><dd>Zip</dd>");
  expectIn(page, "<code class=\"sha256\">" + board.sumOf("PKZ.ZIP", 2024, 3, 2) + "</code>");
  // The page lies one folder below the area's page, so its links climb with "../" first.
  expectIn(page, "<a href=\"../files/utils/PKZ.ZIP\" download>");
  expectIn(page, "<a href=\"../utils.html#f-pkz.zip\">Back to Utilities</a>");
  // Member names come from inside the archive, so their markup must be escaped to show as text.
  expectIn(page, "<td>&lt;b&gt;PKZ.EXE&lt;/b&gt;</td><td class=\"size\">1,200 bytes</td>");
  const std::size_t diz = page.find("<pre class=\"banner\"");
  // The searches below start at this position, so the test stops here if there is no banner.
  ASSERT_NE(diz, std::string::npos);
  EXPECT_LT(page.find("<span", diz), page.find("PKZip", diz)) << "the @X code as a colour";
  // No archive was put for ARJ.EXE, and its page says so instead of showing an empty table.
  expectIn(board.page("utils/ARJ.EXE.html"), "<p class=\"contents\">Contents not shown.</p>");

  const std::string utils = board.page("utils.html");
  expectIn(utils, "<tr id=\"f-pkz.zip\"><td class=\"name\" data-sha256=");
  expectIn(utils, "<a class=\"details\" href=\"utils/PKZ.ZIP.html\">details</a>");
  expectIn(board.page("bbs.html"), "<a class=\"details\" href=\"bbs/MY%20FILE.TXT.html\">");
  EXPECT_FALSE(board.page("bbs/MY FILE.TXT.html").empty());
  EXPECT_TRUE(board.page("utils/gone.zip.html").empty()) << "no page for what is not there";
  EXPECT_TRUE(board.page("utils/NEW.ZIP.html").empty()) << "nor for what is not shown";
  // Listed with no description (here: not listed, and shown), the file
  // shows the description it carries.
  const std::string bbs = board.page("bbs.html");
  const std::size_t extra = bbs.find("<tr id=\"f-EXTRA.LZH\">");
  ASSERT_NE(extra, std::string::npos);
  // The text must come before the end of this very row. Were it missing, npos would be greater
  // than any position and the check would fail.
  EXPECT_LT(bbs.find("PKZip", extra), bbs.find("</tr>", extra));
}

TEST(AreaFolderBuild, LeftoversOfAKilledBuildBesideTheAreaPageAreRemoved) {
  Board board(siteText("modern", withFolders));
  board.build();
  const std::vector<std::string> removed = board.disk.leftoversRemoved();
  for (const char* path : {"www/utils/SHA256SUMS", "www/utils/ARJ.EXE.html", "www/bbs/EXTRA.LZH.html"}) {
    EXPECT_NE(std::ranges::find(removed, path), removed.end()) << path;
  }
}

TEST(AreaFolderBuild, ClassicBoardHasNoFilePages) {
  Board board(siteText("classic", withFolders));
  board.build();
  EXPECT_TRUE(board.page("utils/ARJ.EXE.html").empty());
  // The checksum list shows that the files folder was read, so the missing page above is due to
  // the classic format.
  EXPECT_FALSE(board.page("utils/SHA256SUMS").empty());
}

}  // namespace
}  // namespace dirlume
