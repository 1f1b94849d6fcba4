// The error window for every number with a meaning line and for the rest,
// and the plain report of an error raised inside the trap.
#include "console/error_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen_text.h"
#include "console/stream_keys.h"
#include "errors/run_error.h"
#include "support/frame_rows.h"
#include "support/memory_streams.h"
#include "support/recording_display.h"
#include "support/scripted_keys.h"

namespace dirlume {
namespace {

// Runs the trap on a new console for each number and reads the screen that was passed to finish.
// Rows 15 and 16 hold the window's two text lines.
TEST(ErrorTrap, EveryMeaningLineAndWhetherTheScreenIsRestored) {
  struct Case {
    int number;
    std::string meaning;
    // When true, the run ends in colour 0x07 with the cursor on row 19. For 62 and 76 the window's
    // colour 0x4E (14 on 4) stays in force and the cursor stops on row 17.
    bool restored;
  };
  const std::vector<Case> cases = {
      {52, "Meaning : Bad file name or number", true}, {53, "Meaning : File not found ", true},
      {61, "Meaning : Your disk is full", true},       {62, "Meaning : Input past end of file", false},
      {64, "Meaning : Bad file name", true},           {70, "Meaning : Permission denied ", true},
      {71, "Meaning : DISK NOT READY ", true},         {72, "Meaning : Disk or media error ", true},
      {75, "Meaning : Path / file access error ", true}, {76, "Meaning : Path not found ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    RecordingDisplay display;
    Console console(display);
    ScriptedKeys keys;
    // No key is typed beforehand, and the trap returns the number it was given.
    EXPECT_EQ(errorTrap(console, keys, c.number), c.number);
    const Screen& screen = display.finishedScreen;
    EXPECT_EQ(rowText(screen, 15), framedRow(25, "Error code [ " + std::to_string(c.number) + " ] has occurred"));
    EXPECT_EQ(rowText(screen, 16), framedRow(23, c.meaning));
    EXPECT_EQ(screen.cursor, c.restored ? (CursorPlace{19, 1}) : (CursorPlace{17, 1})) << c.number;
    EXPECT_EQ(console.attribute(), c.restored ? 0x07 : 0x4E) << c.number;
    EXPECT_EQ(display.finishCount, 1);
  }
}

TEST(ErrorTrap, OtherNumbersAskToNotifyTheAuthor) {
  // None of these numbers has a meaning line, so row 15 carries the request to notify the author
  // and row 16 is a frame row without text. They end like the restored cases above.
  for (int number : {5, 14, 67, 68, 255}) {
    SCOPED_TRACE(number);
    RecordingDisplay display;
    Console console(display);
    ScriptedKeys keys;
    EXPECT_EQ(errorTrap(console, keys, number), number);
    EXPECT_EQ(rowText(display.finishedScreen, 15),
              framedRow(20, "Unknown error code [ " + std::to_string(number) + " ] please notify author"));
    EXPECT_EQ(rowText(display.finishedScreen, 16), framedRow(2, ""));
    EXPECT_EQ(display.finishedScreen.cursor, (CursorPlace{19, 1}));
    EXPECT_EQ(console.attribute(), 0x07);
  }
}

TEST(ErrorTrap, AnErrorInsideTheTrapIsReportedPlainlyAndWaitsForAKey) {
  RecordingDisplay display;
  Console console(display);
  console.clear();
  // The report first leaves the cursor's row, so its text goes to row 21 and the prompt to row 22,
  // and the cursor ends on row 23.
  console.locate(20, 1);
  ScriptedKeys keys;
  keys.type(characterKey('q'));
  EXPECT_EQ(reportErrorInTrap(console, keys, illegalFunctionCall), illegalFunctionCall);
  EXPECT_EQ(rowText(display.finishedScreen, 21), "Illegal function call in the error trap");
  EXPECT_EQ(rowText(display.finishedScreen, 22), "Hit any key to return to system");
  EXPECT_EQ(display.finishedScreen.cursor, (CursorPlace{23, 1}));
  // The typed "q" is used up by the wait after the prompt; with one pause and one discard, the
  // report waits a single time.
  EXPECT_EQ(keys.keysLeft(), 0U);
  EXPECT_EQ(keys.pauseCount(), 1);
  EXPECT_EQ(keys.discardCount(), 1);
}

// Unattended input that has run out has no key to give: the report still
// ends the run instead of raising again.
TEST(ErrorTrap, AnErrorInsideTheTrapEndsTheRunWhenNoKeyIsLeft) {
  RecordingDisplay display;
  Console console(display);
  console.clear();
  console.locate(20, 1);
  // An empty source means that the first attempt to read a key already finds the input at its end.
  MemorySource noInput("");
  StreamKeys keys(noInput);
  // The result is the same as with a key: the error number comes back, both lines are printed and
  // the display is finished once.
  EXPECT_EQ(reportErrorInTrap(console, keys, deviceIoError), deviceIoError);
  EXPECT_EQ(rowText(display.finishedScreen, 21), "Device I/O error in the error trap");
  EXPECT_EQ(rowText(display.finishedScreen, 22), "Hit any key to return to system");
  EXPECT_EQ(display.finishedScreen.cursor, (CursorPlace{23, 1}));
  EXPECT_EQ(display.finishCount, 1);
}

}  // namespace
}  // namespace dirlume
