// The real program in a real terminal: tmux runs it in an 80x25 pane, the
// answers are typed key by key, and the pane, the page, the exit status and
// the terminal's modes are looked at afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "build_settings.h"
#include "support/batch_program.h"
#include "support/frame_rows.h"
#include "support/text_lines.h"
#include "support/tmux_session.h"

namespace dirlume {
namespace {

const std::string listing =
    "Utilities of the week\r\n"
    "=====================\r\n"
    "LANTERN.ZIP     48213  03-14-96 Lantern Room door game <v1.3>\r\n"
    "                               | Needs a FOSSIL driver.\r\n"
    "QWKPACK.ARJ    112840  11-02-95 Offline mail packer\r\n";

// 55 characters typed from column 30: the last four go to row 10.
const std::string longPrefix = "https://bbs.example.org/pub/files/area-three/utilities/";

const std::vector<std::string> labels = {
    "Filename to convert       : ", "Title of your page        : ", "Background pic to use     : ",
    "Table border width        : ", "Complete output file name : ", "Reference for each file   : ",
    "Back to name              : ", "Back to reference         : ", "Number of header lines    : ",
};

std::string labelled(int row, const std::string& answer) { return framedRow(2, labels[row - 4] + answer); }

// The 14 rows of the form as the pane shows them, with the answers typed so
// far on rows 4 to 12.
std::vector<std::string> formRows(const std::vector<std::string>& answers) {
  std::vector<std::string> rows = {
      "┌" + frameLine() + "┐",
      framedRow(12, "DIRLUME converter - Version 2.02R" + std::string(settings::titleCredit)),
      "├" + frameLine() + "┤",
  };
  for (int row = 4; row <= 12; ++row) {
    auto index = static_cast<std::size_t>(row - 4);
    rows.push_back(labelled(row, index < answers.size() ? answers[index] : ""));
  }
  rows.push_back("└" + frameLine() + "┘");
  rows.push_back(withoutTrailingBlanks(settings::contactLine));
  return rows;
}

class TerminalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    DIRLUME_SKIP_WITHOUT_TMUX();
    writeFile(directory / "files.lst", listing);
    program.emplace(directory, DIRLUME_BINARY);
    ASSERT_TRUE(program->started());
    ASSERT_TRUE(pane().waitForCursor({4, 30})) << pane().capture();
  }

  TmuxSession& pane() { return program->pane(); }

  // Types `text` and Enter into the field of `row` once the cursor waits there.
  void answer(int row, const std::string& text) {
    ASSERT_TRUE(pane().waitForCursor({row, 30})) << "field of row " << row << "\n" << pane().capture();
    pane().type(text);
    pane().press({"Enter"});
  }

  // After the break message: keys typed during its short pause are dropped,
  // so a key is sent again until one is taken and the program has ended.
  std::optional<int> keyUntilExit() {
    std::optional<int> status;
    for (int attempt = 0; attempt < 20 && !status; ++attempt) {
      pane().type("x");
      status = program->waitForExit(std::chrono::milliseconds(500));
    }
    return status;
  }

  ScratchDirectory directory;
  std::optional<ProgramInPane> program;
};

TEST_F(TerminalRun, TypicalRunWithEditedAnswers) {
  // The form as first drawn, before any key.
  const std::vector<std::string> firstForm = formRows({});
  for (int row = 1; row <= 14; ++row) {
    EXPECT_EQ(pane().row(row), firstForm[static_cast<std::size_t>(row - 1)]) << "row " << row;
  }

  answer(4, "files.lst");

  // The title, edited: Backspace, Ctrl-Left and Ins with typed text, then
  // Home, Del, Ins and typed text again.
  ASSERT_TRUE(pane().waitForCursor({5, 30}));
  pane().type("Tools and Utilss");
  pane().press({"BSpace", "C-Left", "IC"});
  pane().type("Old ");
  ASSERT_TRUE(pane().waitForCursor({5, 44})) << pane().capture();
  EXPECT_EQ(pane().row(5), labelled(5, "Tools and Old Utils"));
  pane().press({"Home", "DC", "IC"});
  pane().type("My t");
  ASSERT_TRUE(pane().waitForCursor({5, 34})) << pane().capture();
  EXPECT_EQ(pane().row(5), labelled(5, "My tools and Old Utils"));
  pane().press({"Enter"});

  answer(6, "stars.gif");
  answer(7, "2abc");
  answer(8, "index.htm");
  // The prefix runs past column 80: its 52nd character goes to row 10, column 1.
  ASSERT_TRUE(pane().waitForCursor({9, 30}));
  pane().type(longPrefix);
  ASSERT_TRUE(pane().waitForCursor({10, 5})) << pane().capture();
  pane().press({"Enter"});
  answer(10, "Back");
  answer(11, "main.htm");
  answer(12, "2");

  EXPECT_EQ(program->waitForExit(), std::optional<int>(0)) << program->errorOutput();
  EXPECT_EQ(program->modesAfter(), program->modesBefore());
  EXPECT_EQ(pane().cursor(), (PanePlace{15, 1}));
  EXPECT_EQ(pane().paneFormat("#{cursor_flag} #{wrap_flag}"), "1 1") << "cursor shown and autowrap on again";

  // The form with the answers stays; the border width shows its number.
  std::vector<std::string> expected = formRows(
      {"files.lst", "My tools and Old Utils", "stars.gif", "2 bc", "index.htm", "", "Back", "main.htm", "2"});
  expected[8] = "│" + labels[5] + longPrefix.substr(0, 51);
  // The overflow covers the side line and "Bac" of row 10's label.
  expected[9] = longPrefix.substr(51) + labelled(10, "Back").substr(std::string("│Bac").size());
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(pane().row(row), row <= 14 ? expected[static_cast<std::size_t>(row - 1)] : "") << "row " << row;
  }

  const std::string page = readFile(directory / "index.htm");
  const std::string head =
      "<HTML>\r\n<HEAD>\r\n<TITLE>My tools and Old Utils</TITLE>\r\n</HEAD>\r\n<BODY BACKGROUND=\"stars.gif\">\r\n"
      "<CENTER><TABLE BORDER=2abc>\r\n"
      "<CAPTION ALIGN=top><H2><B>My tools and Old Utils<br><i><b><font SIZE=+1>(Last updated on the ";
  EXPECT_EQ(page.substr(0, head.size()), head);
  const std::string rows =
      "<TR><TD ALIGN=LEFT VALIGN=TOP><a href=\"" + longPrefix + "lantern.zip\">lantern.zip</TD>"
      "<TD ALIGN=RIGHT VALIGN=TOP>   48213</TD><TD ALIGN=MIDDLE VALIGN=TOP>03-14-96</TD>"
      "<TD>Lantern Room door game (v1.3) Needs a FOSSIL driver."
      "<TR><TD ALIGN=LEFT VALIGN=TOP><a href=\"" + longPrefix + "qwkpack.arj\">qwkpack.arj</TD>"
      "<TD ALIGN=RIGHT VALIGN=TOP>  112840</TD><TD ALIGN=MIDDLE VALIGN=TOP>11-02-95</TD>"
      "<TD>Offline mail packer"
      "</TABLE></CENTER><p><b><i>Go back to <a HREF=\"main.htm\">Back</a></i></b>&nbsp;</p>";
  EXPECT_NE(page.find("</TD></TR>\r\n" + rows), std::string::npos) << page;
  EXPECT_EQ(directory.hiddenNames(), std::vector<std::string>{});

  // The colours, once: the form yellow on blue, the contact line red on
  // light grey, the rest of the screen in the terminal's plain colours.
  std::vector<std::vector<PaneCell>> cells = colouredRows(pane().captureColours());
  ASSERT_GE(cells.size(), 15U);
  auto colourAt = [&](int row, int column) {
    const std::vector<PaneCell>& line = cells[static_cast<std::size_t>(row - 1)];
    EXPECT_GE(line.size(), static_cast<std::size_t>(column)) << "row " << row;
    if (line.size() < static_cast<std::size_t>(column)) return std::pair<int, int>{0, 0};
    const PaneCell& cell = line[static_cast<std::size_t>(column - 1)];
    return std::pair<int, int>{cell.foreground, cell.background};
  };
  const std::vector<std::pair<int, int>> yellowOnBlue = {{93, 44}, {33, 44}};
  for (auto [row, column] : std::vector<std::pair<int, int>>{{1, 1}, {2, 12}, {3, 40}, {4, 2}, {4, 30}, {7, 30},
                                                             {12, 80}, {13, 80}}) {
    EXPECT_NE(std::find(yellowOnBlue.begin(), yellowOnBlue.end(), colourAt(row, column)), yellowOnBlue.end())
        << "row " << row << ", column " << column << ": " << colourAt(row, column).first << "/"
        << colourAt(row, column).second;
  }
  for (int column : {1, 8, 40, 80}) {
    EXPECT_EQ(colourAt(14, column), (std::pair<int, int>{31, 47})) << "contact line, column " << column;
  }
}

TEST_F(TerminalRun, WrongListingNameShowsErrorWindowAndEndsWith53) {
  const std::vector<std::string> answers = {"nothere.lst", "My files", "", "2", "index.htm", "files/", "Back",
                                            "main.htm", "2"};
  for (int row = 4; row <= 12; ++row) answer(row, answers[static_cast<std::size_t>(row - 4)]);

  EXPECT_EQ(program->waitForExit(), std::optional<int>(53)) << program->errorOutput();
  EXPECT_EQ(program->modesAfter(), program->modesBefore());
  EXPECT_EQ(pane().row(4), labelled(4, "nothere.lst"));
  EXPECT_EQ(pane().row(13), "└" + frameLine() + "┘");
  EXPECT_EQ(pane().row(14), "┌" + frameLine() + "┐");
  EXPECT_EQ(pane().row(15), framedRow(25, "Error code [ 53 ] has occurred"));
  EXPECT_EQ(pane().row(16), framedRow(23, "Meaning : File not found "));
  EXPECT_EQ(pane().row(17), "└" + frameLine() + "┘");
  EXPECT_EQ(pane().row(18), "");
  EXPECT_EQ(pane().cursor(), (PanePlace{19, 1}));
  // The window is yellow on red.
  std::vector<std::vector<PaneCell>> cells = colouredRows(pane().captureColours());
  ASSERT_GE(cells.size(), 16U);
  ASSERT_GE(cells[14].size(), 30U);
  EXPECT_EQ(cells[14][24].glyph, "E");
  EXPECT_TRUE(cells[14][24].foreground == 93 || cells[14][24].foreground == 33) << cells[14][24].foreground;
  EXPECT_EQ(cells[14][24].background, 41);
  EXPECT_EQ(directory.names(), std::vector<std::string>{"files.lst"}) << "no page and no temporary file";
}

// Whatever became of the terminal's contents, a change of the window's size
// draws the whole screen again, and a size too small for it is told of at
// the end.
TEST_F(TerminalRun, ResizedWindowGetsTheWholeScreenBack) {
  pane().type("files");
  ASSERT_TRUE(pane().waitForCursor({4, 35}));
  {
    std::ofstream terminal(pane().paneFormat("#{pane_tty}"));
    terminal << "\x1b[0m\x1b[2J\x1b[1;1Hscribbled over" << std::flush;
  }
  ASSERT_TRUE(pane().waitForText("scribbled over")) << pane().capture();

  pane().resize(60, 20);
  pane().resize(80, 25);
  const std::vector<std::string> expected = formRows({"files"});
  auto formShown = [&] {
    for (int row = 1; row <= 25; ++row) {
      if (pane().row(row) != (row <= 14 ? expected[static_cast<std::size_t>(row - 1)] : "")) return false;
    }
    return true;
  };
  EXPECT_TRUE(waitUntil(formShown)) << pane().capture();
  EXPECT_EQ(pane().cursor(), (PanePlace{4, 35}));

  // The run goes on from where it was.
  pane().type(".lst");
  pane().press({"Enter"});
  ASSERT_TRUE(pane().waitForCursor({5, 30})) << pane().capture();
  EXPECT_EQ(pane().row(4), labelled(4, "files.lst"));
  pane().press({"C-c"});
  ASSERT_TRUE(pane().waitForText("Hit any key to return to system")) << pane().capture();
  EXPECT_EQ(keyUntilExit(), std::optional<int>(130));
  EXPECT_EQ(program->errorOutput(),
            "dirlume: this terminal was 60x20; the screen needs 80x25, so part of it was not visible\n");
}

// The names typed in the form are the names on disk, in UTF-8.
TEST_F(TerminalRun, TypedFileNamesAreTheNamesOnDisk) {
  writeFile(directory / "caf\u00e9.lst", listing);
  const std::vector<std::string> answers = {"caf\u00e9.lst", "My files", "", "2", "\u00fcber.htm",
                                            "files/", "Back", "main.htm", "2"};
  for (std::size_t i = 0; i < answers.size(); ++i) answer(static_cast<int>(i) + 4, answers[i]);
  EXPECT_EQ(program->waitForExit(), std::optional<int>(0)) << pane().capture();
  EXPECT_EQ(directory.names(), (std::vector<std::string>{"caf\u00e9.lst", "files.lst", "\u00fcber.htm"}));
  EXPECT_NE(readFile(directory / "\u00fcber.htm").find("files/lantern.zip"), std::string::npos);
}

// One reading of UTF-8 for typed and piped answers: a title with characters
// that code page 437 has no code for (an en dash, a euro sign, an emoji)
// and one whose code is a character the form types (the house, code 127)
// gives the same page typed and piped.
TEST_F(TerminalRun, TypedAndPipedAnswersGiveTheSamePage) {
  const std::vector<std::string> answers = {"files.lst", "Files \u2013 new \u20ac\U0001F600 \u2302 caf\u00e9", "", "2",
                                            "files.htm", "files/", "Back", "main.htm", "2"};
  for (std::size_t i = 0; i < answers.size(); ++i) answer(static_cast<int>(i) + 4, answers[i]);
  ASSERT_EQ(program->waitForExit(), std::optional<int>(0)) << pane().capture();
  const std::string typed = readFile(directory / "files.htm");

  ScratchDirectory piped;
  writeFile(piped / "files.lst", listing);
  BatchProgram batch(piped.path(), answerLines(answers));
  ASSERT_EQ(batch.wait(), std::optional<int>(0)) << batch.screen();
  const std::string fromPipe = readFile(piped / "files.htm");
  EXPECT_EQ(fromPipe, typed);
  EXPECT_NE(typed.find("<TITLE>Files  new  \x7f caf\x82</TITLE>"), std::string::npos) << typed.substr(0, 200);
}

TEST_F(TerminalRun, CtrlCWhileTypingBreaksOffTheRunWith130) {
  answer(4, "files.lst");
  ASSERT_TRUE(pane().waitForCursor({5, 30}));
  pane().type("My pa");
  ASSERT_TRUE(pane().waitForCursor({5, 35}));
  pane().press({"C-c"});
  ASSERT_TRUE(pane().waitForText("Hit any key to return to system")) << pane().capture();
  EXPECT_EQ(pane().row(5), labelled(5, "My pa*Break*"));
  EXPECT_EQ(pane().row(6), "Hit any key to return to system" + std::string(48, ' ') + "│");
  EXPECT_FALSE(program->ended()) << "the run must wait for a key";

  EXPECT_EQ(keyUntilExit(), std::optional<int>(130)) << program->errorOutput();
  EXPECT_EQ(program->modesAfter(), program->modesBefore());
  EXPECT_EQ(pane().cursor(), (PanePlace{7, 1}));
  EXPECT_EQ(pane().row(7), labelled(7, "")) << "the key is not shown";
  EXPECT_EQ(directory.names(), std::vector<std::string>{"files.lst"}) << "no page and no temporary file";
}

// The process id of the only child of `parent`, once there is one.
std::optional<int> childOf(const std::string& parent) {
  std::ifstream children("/proc/" + parent + "/task/" + parent + "/children");
  int child = 0;
  if (children >> child) return child;
  return std::nullopt;
}

// The state letter of /proc/<pid>/stat: "T" while the process is stopped.
char processState(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::string::size_type end = line.rfind(')');
  return end != std::string::npos && end + 2 < line.size() ? line[end + 2] : '?';
}

// Stopped from outside while the form waits, then brought back with fg by
// an interactive shell that has had the terminal in the meantime: the
// terminal is given back while stopped, and the form is whole again and
// takes the rest of the answers afterwards.
// A terminal that says it cannot take escape sequences (TERM=dumb, or no
// TERM at all) gets the final screen as plain text, as output that is no
// terminal does; the keyboard is raw as on any terminal.
TEST(DumbTerminal, GetsThePlainScreenAndTheRunStillWorks) {
  DIRLUME_SKIP_WITHOUT_TMUX();
  struct Case {
    const char* label;
    const char* environment;  // for env(1)
  };
  const Case cases[] = {{"TERM=dumb", "TERM=dumb"}, {"no TERM", "-u TERM"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDirectory directory;
    writeFile(directory / "files.lst", listing);
    // The program waits for the pane's output to be recorded before it starts.
    ScratchDirectory tools;
    const std::string start = (tools / "start").string();
    writeFile(tools / "run.sh", "#!/bin/sh\nwhile [ ! -e '" + start + "' ]; do sleep 0.02; done\nexec env " +
                                    c.environment + " '" + DIRLUME_BINARY + "'\n");
    ASSERT_EQ(::chmod((tools / "run.sh").c_str(), 0755), 0);
    ProgramInPane program(directory, (tools / "run.sh").string());
    ASSERT_TRUE(program.started());
    program.pane().pipeOutput(tools / "output");
    writeFile(start, "");
    ASSERT_TRUE(waitUntil([&] { return program.modesNow().find("-icanon") != std::string::npos; }))
        << "the keyboard was never made raw";

    for (const char* answer : {"files.lst", "My files", "", "2", "index.htm", "files/", "Back", "main.htm", "2"}) {
      program.pane().type(answer);
      program.pane().press({"Enter"});
    }
    EXPECT_EQ(program.waitForExit(), std::optional<int>(0)) << program.errorOutput();
    EXPECT_EQ(program.modesAfter(), program.modesBefore());
    EXPECT_NE(readFile(directory / "index.htm").find("lantern.zip"), std::string::npos);
    std::string output;
    ASSERT_TRUE(waitUntil([&] {
      output = readFile(tools / "output");
      return output.find(withoutTrailingBlanks(settings::contactLine)) != std::string::npos;
    })) << output;
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
    EXPECT_NE(output.find(labelled(4, "files.lst")), std::string::npos) << output;
    EXPECT_EQ(program.errorOutput(), "");
  }
}

TEST(TerminalSuspend, StoppedAndBroughtBackTheFormIsDrawnAgainAndGoesOn) {
  DIRLUME_SKIP_WITHOUT_TMUX();
  ScratchDirectory directory;
  writeFile(directory / "files.lst", listing);
  TmuxSession pane("cd '" + directory.path().string() + "' && PS1='$ ' exec bash --norc --noprofile -i");
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.waitForText("$")) << pane.capture();
  pane.type(DIRLUME_BINARY);
  pane.press({"Enter"});
  ASSERT_TRUE(pane.waitForCursor({4, 30})) << pane.capture();
  pane.type("files.lst");
  pane.press({"Enter"});
  ASSERT_TRUE(pane.waitForCursor({5, 30})) << pane.capture();
  pane.type("My page");
  ASSERT_TRUE(pane.waitForCursor({5, 37})) << pane.capture();

  std::optional<int> pid = childOf(pane.paneFormat("#{pane_pid}"));
  ASSERT_TRUE(pid);
  ASSERT_EQ(::kill(*pid, SIGTSTP), 0);
  ASSERT_TRUE(pane.waitForText("Stopped")) << pane.capture();
  EXPECT_EQ(processState(*pid), 'T');
  EXPECT_EQ(pane.paneFormat("#{cursor_flag} #{wrap_flag}"), "1 1") << "cursor shown and autowrap on while stopped";

  pane.type("fg");
  pane.press({"Enter"});
  const std::vector<std::string> expected = formRows({"files.lst", "My page"});
  auto formShown = [&] {
    for (int row = 1; row <= 14; ++row) {
      if (pane.row(row) != expected[static_cast<std::size_t>(row - 1)]) return false;
    }
    return pane.cursor() == PanePlace{5, 37};
  };
  EXPECT_TRUE(waitUntil(formShown)) << pane.capture();
  const std::string modes = runTool({"stty", "-a", "-F", pane.paneFormat("#{pane_tty}")}).output;
  EXPECT_NE(modes.find("-icanon"), std::string::npos) << modes;
  EXPECT_NE(modes.find("-echo "), std::string::npos) << modes;
  EXPECT_EQ(pane.paneFormat("#{wrap_flag}"), "0");

  pane.press({"Enter"});
  for (const char* answer : {"", "2", "index.htm", "files/", "Back", "main.htm", "2"}) {
    ASSERT_NE(processState(*pid), 'T');
    pane.type(answer);
    pane.press({"Enter"});
  }
  ASSERT_TRUE(waitUntil([&] { return !childOf(pane.paneFormat("#{pane_pid}")); })) << pane.capture();
  pane.type("echo \"status $?\"");
  pane.press({"Enter"});
  EXPECT_TRUE(pane.waitForText("status 0")) << pane.capture();
  EXPECT_NE(readFile(directory / "index.htm").find("<TITLE>My page</TITLE>"), std::string::npos);
  EXPECT_NE(readFile(directory / "index.htm").find("files/lantern.zip"), std::string::npos);
}

}  // namespace
}  // namespace dirlume
