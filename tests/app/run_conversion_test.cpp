// Whole runs in memory: the form typed with scripted keys, the page written
// to an in-memory file system, and the error trap for every failure.
#include "app/run_conversion.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "build_settings.h"
#include "support/frame_rows.h"
#include "support/memory_run.h"

namespace dirlume {
namespace {

// The two-line header, one file with a continuation line, and a second file.
const std::string listing =
    "Files of the week\r\n"
    "-----------------\r\n"
    "ABC.ZIP           812  01-15-96 A <tiny> tool\r\n"
    "                               |with docs\r\n"
    "NOTES.TXT          64  02-01-96 Read me\r\n";

// A run with the listing and an earlier page in place.
struct FormRun : MemoryRun<> {
  FormRun() {
    files.files["files.lst"] = listing;
    // A marker text: the tests of failed runs look for it to show that the earlier page was not
    // replaced.
    files.files["index.htm"] = "the old page";
  }
};

TEST(RunConversion, TypicalRunWritesThePageAndLeavesTheForm) {
  FormRun run;
  run.answer(formAnswers());
  EXPECT_EQ(run.go(), 0);

  // The listing's odd spots can be traced here. "<tiny>" becomes "(tiny)", and the continuation
  // follows with nothing between, giving "toolwith docs". Sizes are padded on the left to eight
  // characters, and names are in lower case. A file's row has no closing tags or line end, while
  // the empty row before the files has both.
  const std::string expected =
      "<HTML>\r\n<HEAD>\r\n<TITLE>My files</TITLE>\r\n</HEAD>\r\n<BODY BACKGROUND=\"\">\r\n"
      "<CENTER><TABLE BORDER=2>\r\n"
      "<CAPTION ALIGN=top><H2><B>My files<br><i><b><font SIZE=+1>(Last updated on the 5th of March 1996)"
      "</font></H2></B></I></CAPTION>\r\n"
      "<TR><TD ALIGN=MIDDLE><B><I> FILE NAME </TD><TD ALIGN=MIDDLE><B><I> SIZE </TD><TD ALIGN=MIDDLE><B><I> DATE "
      "</TD><TD ALIGN=MIDDLE><B><I> DESCRIPTION </TD></TR>\r\n"
      "<TR><TD ALIGN=LEFT VALIGN=TOP></TD><TD ALIGN=RIGHT VALIGN=TOP></TD><TD ALIGN=MIDDLE VALIGN=TOP></TD><TD>"
      "</TD></TR>\r\n"
      "<TR><TD ALIGN=LEFT VALIGN=TOP><a href=\"files/abc.zip\">abc.zip</TD><TD ALIGN=RIGHT VALIGN=TOP>     812"
      "</TD><TD ALIGN=MIDDLE VALIGN=TOP>01-15-96</TD><TD>A (tiny) toolwith docs"
      "<TR><TD ALIGN=LEFT VALIGN=TOP><a href=\"files/notes.txt\">notes.txt</TD><TD ALIGN=RIGHT VALIGN=TOP>      64"
      "</TD><TD ALIGN=MIDDLE VALIGN=TOP>02-01-96</TD><TD>Read me"
      "</TABLE></CENTER>"
      "<p><b><i>Go back to <a HREF=\"main.htm\">Back</a></i></b>&nbsp;</p>";
  const std::string& page = run.files.files["index.htm"];
  // Also guards the subtraction of 31 below, which would wrap round on a shorter page.
  ASSERT_GE(page.size(), expected.size());
  EXPECT_EQ(page.substr(0, expected.size()), expected);
  // The closing tags are 31 characters long. What stands between the expected start and this end
  // is not compared.
  EXPECT_EQ(page.substr(page.size() - 31), "<div align=center><p></p></div>");

  EXPECT_EQ(run.row(1), "┌" + frameLine() + "┐");
  EXPECT_EQ(run.row(2), framedRow(12, "DIRLUME converter - Version 2.02R" + std::string(settings::titleCredit)));
  EXPECT_EQ(run.row(4), framedRow(2, "Filename to convert       : files.lst"));
  EXPECT_EQ(run.row(6), framedRow(2, "Background pic to use     :"));
  EXPECT_EQ(run.row(7), framedRow(2, "Table border width        : 2"));
  EXPECT_EQ(run.row(12), framedRow(2, "Number of header lines    : 2"));
  EXPECT_EQ(run.row(15), "");
  // The form takes rows 1 to 14, so the cursor is left on the first row below it.
  EXPECT_EQ(run.screen().cursor, (CursorPlace{15, 1}));
  EXPECT_EQ(run.console.attribute(), 7);
  // The answers are typed yellow on blue, the contact line red on light grey.
  EXPECT_EQ(run.screen().at(4, 30).attribute, 0x1E);
  EXPECT_EQ(run.screen().at(14, 1).attribute, 0x74);
  EXPECT_EQ(run.display.finishCount, 1);
}

TEST(RunConversion, BorderWidthIsEchoedAsItsNumberAndWrittenAsTyped) {
  struct Case {
    std::string typed;
    std::string row7;   // from column 2 on
    std::string table;  // the page's table start
  };
  // The number is printed over the typed answer from one column before it, with a place for the
  // sign in front and a blank behind. For "2abc" the blank wipes out the "a" and leaves "2 bc";
  // for "-3" the sign lands right after the colon. The page takes the typed text itself, except
  // that an empty answer becomes 0.
  const std::vector<Case> cases = {
      {"2abc", "Table border width        : 2 bc", "<CENTER><TABLE BORDER=2abc>"},
      {"-3", "Table border width        :-3", "<CENTER><TABLE BORDER=-3>"},
      {"0.1", "Table border width        : .1", "<CENTER><TABLE BORDER=0.1>"},
      {"", "Table border width        : 0", "<CENTER><TABLE BORDER=0>"},
  };
  for (const Case& c : cases) {
    FormRun run;
    run.answer(formAnswers("files.lst", "index.htm", c.typed));
    ASSERT_EQ(run.go(), 0) << c.typed;
    EXPECT_EQ(run.row(7), framedRow(2, c.row7)) << c.typed;
    EXPECT_NE(run.files.files["index.htm"].find(c.table + "\r\n"), std::string::npos) << c.typed;
  }
}

TEST(RunConversion, RequiredAnswersAreAskedAgainUntilGiven) {
  FormRun run;
  // Empty answers for the listing, the title and the header count first.
  std::vector<std::string> answers = {"", "files.lst", "", "My files", "", "2", "index.htm", "files/", "Back",
                                      "main.htm", "", "  ", "2"};
  // The form asks for the listing, title, background, border, page, link prefix, back text, back
  // link and header count, in that order. The fifth answer is thus an empty background, which is
  // accepted. The header count refuses both an empty answer and one of blanks before it takes "2".
  run.answer(answers);
  EXPECT_EQ(run.go(), 0);
  // No keys may be left over: a question repeated too often or too seldom would shift the answers
  // after it.
  EXPECT_EQ(run.keys.keysLeft(), 0U);
  EXPECT_EQ(run.row(4), framedRow(2, "Filename to convert       : files.lst"));
  EXPECT_EQ(run.row(12), framedRow(2, "Number of header lines    : 2"));
  EXPECT_NE(run.files.files["index.htm"].find("abc.zip"), std::string::npos);
}

TEST(RunConversion, MissingListingShowsTheErrorWindowAndKeepsTheOldPage) {
  FormRun run;
  run.answer(formAnswers("nothere.lst"));
  // The exit status is the error's own number, the same one the window shows.
  EXPECT_EQ(run.go(), 53);

  // The window is drawn from row 14 on, over the last row of the form, and the cursor ends two
  // rows below it.
  EXPECT_EQ(run.row(14), "┌" + frameLine() + "┐");
  EXPECT_EQ(run.row(15), framedRow(25, "Error code [ 53 ] has occurred"));
  EXPECT_EQ(run.row(16), framedRow(23, "Meaning : File not found "));
  EXPECT_EQ(run.row(17), "└" + frameLine() + "┘");
  EXPECT_EQ(run.screen().cursor, (CursorPlace{19, 1}));
  EXPECT_EQ(run.console.attribute(), 7);
  EXPECT_EQ(run.screen().at(15, 25).attribute, 0x4E);
  // The form above the window is untouched.
  EXPECT_EQ(run.row(4), framedRow(2, "Filename to convert       : nothere.lst"));
  EXPECT_EQ(run.files.files["index.htm"], "the old page");
  EXPECT_FALSE(run.files.pages["index.htm"].committed);
}

TEST(RunConversion, FailuresEndInTheTrapWithTheirNumber) {
  struct Case {
    const char* name;
    std::function<void(FormRun&)> setUp;
    int status;
    int row15Column;
    std::string row15;
    // Where the cursor ends tells two endings apart. Errors 76 and 62 leave it on row 17 with the
    // window's colours still set; the other cases end on row 19 with the plain colours, 7.
    CursorPlace cursor;
    int attribute;  // current colours at the end
  };
  // The listing has five lines, so six header lines run past its end with error 62. The two border
  // cases give only four answers, because the run ends at the border width and asks nothing more.
  // Numbers 13, 6 and 57 get the "Unknown error code" text, which starts in column 20 instead of
  // 25.
  const std::vector<Case> cases = {
      {"page directory missing",
       [](FormRun& run) {
         run.files.failOpening("index.htm", pathNotFound);
         run.answer(formAnswers());
       },
       76, 25, "Error code [ 76 ] has occurred", {17, 1}, 0x4E},
      {"too many header lines", [](FormRun& run) { run.answer(formAnswers("files.lst", "index.htm", "2", "6")); }, 62, 25,
       "Error code [ 62 ] has occurred", {17, 1}, 0x4E},
      {"border width 5.5%", [](FormRun& run) { run.answer({"files.lst", "My files", "", "5.5%"}); }, 13, 20,
       "Unknown error code [ 13 ] please notify author", {19, 1}, 7},
      {"border width 1E39", [](FormRun& run) { run.answer({"files.lst", "My files", "", "1E39"}); }, 6, 20,
       "Unknown error code [ 6 ] please notify author", {19, 1}, 7},
      {"disk full",
       [](FormRun& run) {
         // The failure comes while the page is being written, so the old page can survive only if
         // the new text is kept apart from it until the commit.
         run.files.failWriting("index.htm", {100, diskFull});
         run.answer(formAnswers());
       },
       61, 25, "Error code [ 61 ] has occurred", {19, 1}, 7},
      {"read error in the listing",
       [](FormRun& run) {
         run.files.failReading("files.lst", {60, deviceIoError});
         run.answer(formAnswers());
       },
       57, 20, "Unknown error code [ 57 ] please notify author", {19, 1}, 7},
  };
  for (const Case& c : cases) {
    FormRun run;
    c.setUp(run);
    EXPECT_EQ(run.go(), c.status) << c.name;
    EXPECT_EQ(run.row(15), framedRow(c.row15Column, c.row15)) << c.name;
    EXPECT_EQ(run.screen().cursor, c.cursor) << c.name;
    EXPECT_EQ(run.console.attribute(), c.attribute) << c.name;
    // Holds for every case, whether the run failed in the form, on opening the page or halfway
    // through the work.
    EXPECT_EQ(run.files.files["index.htm"], "the old page") << c.name;
  }
}

// Memory runs out once the page is open: the store for texts is exhausted.
class MemoryExhaustedAtTheListing : public MemoryFileSystem {
 public:
  // Throws the standard exception, not a RunError, so the trap has to turn it into an error number
  // itself.
  std::unique_ptr<ByteSource> openListing(const std::string&) override { throw std::bad_alloc(); }
};

TEST(RunConversion, ExhaustedMemoryEndsInTheTrapWith14AndLetsThePageGo) {
  MemoryRun<MemoryExhaustedAtTheListing> run;
  run.answer(formAnswers());
  // This run is not a FormRun, so the earlier page is put in place by hand. The listing needs no
  // text, as opening it throws.
  run.files.files["index.htm"] = "the old page";

  EXPECT_EQ(run.go(), outOfStringSpace);
  EXPECT_EQ(run.row(15), framedRow(20, "Unknown error code [ 14 ] please notify author"));
  EXPECT_EQ(run.screen().cursor, (CursorPlace{19, 1}));
  // The page must be closed as well as uncommitted, so the exception may not skip its release.
  EXPECT_FALSE(run.files.pages["index.htm"].open);
  EXPECT_FALSE(run.files.pages["index.htm"].committed);
  EXPECT_EQ(run.files.files["index.htm"], "the old page");
}

TEST(RunConversion, CtrlCWhileTypingEndsTheRunWith130AndNoPage) {
  FormRun run;
  // Character 3 is Ctrl-C. The "x" after it answers the prompt to hit any key, without which the
  // run would have no key left to read.
  run.keys.type("files").type(characterKey(3)).type(characterKey('x'));
  EXPECT_EQ(run.go(), breakExitStatus);
  EXPECT_EQ(run.row(4), framedRow(2, "Filename to convert       : files*Break*"));
  // Only the 31 characters of the prompt are compared, whatever the row still shows after them.
  EXPECT_EQ(run.row(5).substr(0, 31), "Hit any key to return to system");
  // The break comes during the first answer, so no page may have been opened at all, not even one
  // later dropped.
  EXPECT_TRUE(run.files.pages.empty());
  EXPECT_EQ(run.files.files["index.htm"], "the old page");
  // The screen is handed back exactly once on this way out too, as after a full run.
  EXPECT_EQ(run.display.finishCount, 1);
}

}  // namespace
}  // namespace dirlume
