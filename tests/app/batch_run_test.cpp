// The real program run unattended: answers piped on standard input, the
// final screen as text on standard output, the page and the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "build_settings.h"
#include "support/batch_program.h"
#include "support/scratch_files.h"
#include "support/text_lines.h"

namespace dirlume {
namespace {

namespace fs = std::filesystem;

const std::string listing =
    "Files of the week\r\n"
    "ABC.ZIP           812  01-15-96 A <tiny> tool\r\n"
    "                               |with docs\r\n"
    "NOTES.TXT          64  02-01-96 Read me\r\n";

// The start of `row` as long as `expected`, so a mismatch shows both texts.
std::string startOf(const std::string& row, const std::string& expected) { return row.substr(0, expected.size()); }

struct Outcome {
  int status = -1;
  std::string screen;
  std::vector<std::string> rows;  // the screen's lines; rows[0] is row 1
};

class BatchRun : public ::testing::Test {
 protected:
  void SetUp() override { writeFile(directory / "week.lst", listing); }

  // Runs the program in the test's directory with `input` on standard input.
  Outcome run(const std::string& input, const std::vector<std::string>& arguments = {}) {
    BatchProgram program(directory.path(), input, arguments);
    Outcome outcome;
    outcome.status = program.wait().value_or(-1);
    outcome.screen = program.screen();
    outcome.rows = linesOf(outcome.screen);
    return outcome;
  }

  ScratchDirectory directory;
};

const std::vector<std::string> typical = {"week.lst", "My files", "", "2", "week.htm",
                                          "files/",   "Back",     "index.htm", "1"};

// A name piped in UTF-8, or in code page 437, is the name on disk in
// UTF-8, and the screen shows it in its code page 437 glyphs as typed.
TEST_F(BatchRun, PipedFileNamesAreTheNamesOnDisk) {
  writeFile(directory / "caf\u00e9.lst", listing);
  for (const char* coding : {"UTF-8", "code page 437"}) {
    SCOPED_TRACE(coding);
    const std::string e = coding == std::string("UTF-8") ? "\u00e9" : "\x82";
    std::vector<std::string> answers = typical;
    answers[0] = "caf" + e + ".lst";
    answers[4] = "caf" + e + ".htm";
    Outcome outcome = run(answerLines(answers));
    EXPECT_EQ(outcome.status, 0) << outcome.screen;
    const std::string row4 = "│Filename to convert       : caf\u00e9.lst ";
    ASSERT_GE(outcome.rows.size(), 4U) << outcome.screen;
    EXPECT_EQ(startOf(outcome.rows[3], row4), row4);
    EXPECT_EQ(directory.names(),
              (std::vector<std::string>{"answers.txt", "caf\u00e9.htm", "caf\u00e9.lst", "screen.txt", "week.lst"}));
    EXPECT_NE(readFile(directory / "caf\u00e9.htm").find("abc.zip"), std::string::npos);
    fs::remove(directory / "caf\u00e9.htm");
  }
}

TEST_F(BatchRun, PipedAnswersWriteThePageAndThePlainScreen) {
  for (const char* lineEnd : {"\n", "\r\n"}) {
    fs::remove(directory / "week.htm");
    Outcome outcome = run(answerLines(typical, lineEnd));
    EXPECT_EQ(outcome.status, 0) << outcome.screen;
    EXPECT_EQ(outcome.screen.find('\x1b'), std::string::npos);
    ASSERT_EQ(outcome.rows.size(), 14U) << outcome.screen;
    const std::string row4 = "│Filename to convert       : week.lst ";
    const std::string row7 = "│Table border width        : 2 ";
    EXPECT_EQ(startOf(outcome.rows[3], row4), row4);
    EXPECT_EQ(startOf(outcome.rows[6], row7), row7);
    EXPECT_EQ(outcome.rows[13], withoutTrailingBlanks(settings::contactLine));

    const std::string page = readFile(directory / "week.htm");
    EXPECT_NE(page.find("<a href=\"files/abc.zip\">abc.zip</TD>"), std::string::npos);
    EXPECT_NE(page.find("A (tiny) toolwith docs<TR>"), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 31), "<div align=center><p></p></div>");
  }
}

TEST_F(BatchRun, RetriesTakeTheNextLines) {
  // An empty listing name is asked again; a title with a comma is refused.
  Outcome outcome = run(answerLines({"", "week.lst", "a,b", "My files", "", "", "week.htm", "files/", "Back",
                                 "index.htm", "1"}));
  EXPECT_EQ(outcome.status, 0) << outcome.screen;
  ASSERT_GE(outcome.rows.size(), 8U);
  // The message and the retyped title land over the form's rows 7 and 8.
  EXPECT_EQ(startOf(outcome.rows[6], "Redo from startidth"), "Redo from startidth");
  EXPECT_EQ(startOf(outcome.rows[7], "My filese output"), "My filese output");
  EXPECT_NE(readFile(directory / "week.htm").find("<TITLE>My files</TITLE>"), std::string::npos);
  EXPECT_NE(readFile(directory / "week.htm").find("<TABLE BORDER=0>"), std::string::npos);
}

TEST_F(BatchRun, FailuresEndWithTheirNumberAndLeaveNoPage) {
  struct Case {
    std::vector<std::string> lines;
    int status;
    std::string row15;
  };
  std::vector<std::string> missingListing = typical;
  missingListing[0] = "nothere.lst";
  const std::vector<Case> cases = {
      {{"week.lst", "My files", "", "2"}, 62, "Error code [ 62 ] has occurred"},
      {missingListing, 53, "Error code [ 53 ] has occurred"},
  };
  for (const Case& c : cases) {
    writeFile(directory / "week.htm", "the old page");
    Outcome outcome = run(answerLines(c.lines));
    EXPECT_EQ(outcome.status, c.status) << outcome.screen;
    ASSERT_GE(outcome.rows.size(), 17U) << outcome.screen;
    EXPECT_NE(outcome.rows[14].find(c.row15), std::string::npos) << outcome.rows[14];
    EXPECT_EQ(readFile(directory / "week.htm"), "the old page");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(directory.path())) ++entries;
    EXPECT_EQ(entries, 4) << "only the listing, the answers, the screen and the old page";
  }
}

TEST_F(BatchRun, CommandLine) {
  struct Case {
    std::string argument;
    int status;
    std::string screen;
  };
  const std::vector<Case> cases = {
      {"--version", 0, "dirlume 2.02R\n"},
      {"week.lst", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    Outcome outcome = run("", {c.argument});
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.screen, c.screen);
  }
}

}  // namespace
}  // namespace dirlume
