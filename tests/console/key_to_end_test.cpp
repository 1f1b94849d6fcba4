// The last prompt of a run: one key after a pause, and what input that has
// run out means to it.
#include "console/key_to_end.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "console/screen_text.h"
#include "console/stream_keys.h"
#include "errors/run_error.h"
#include "support/memory_streams.h"
#include "support/raised_error.h"
#include "support/recording_display.h"
#include "support/scripted_keys.h"

namespace dirlume {
namespace {

TEST(KeyToEnd, PromptOnTheNextRowThenOneKeyAfterThePause) {
  RecordingDisplay display;
  Console console(display);
  console.clear();
  console.locate(20, 5);
  console.print("x");
  ScriptedKeys keys;
  // Two keys are queued, so the one still left at the end shows that a single key was consumed.
  // Keys queued with type() also outlast the discard counted below, so the wait is answered by a
  // key that comes after it.
  keys.type("qr");
  waitForKeyToEnd(console, keys, InputRunOut::raises);
  EXPECT_EQ(rowText(console.screen(), 21), "Hit any key to return to system");
  EXPECT_EQ(console.cursorPosition(), (CursorPlace{22, 1}));
  EXPECT_EQ(keys.keysLeft(), 1U);
  EXPECT_EQ(keys.pausedFor(), std::chrono::milliseconds(250));
  EXPECT_EQ(keys.discardCount(), 1);
}

// Both cases fail to read a key and differ only in what follows. With raises, the error leaves
// before the line is ended, so the cursor stays behind the 31 characters of the prompt, at column
// 32. With endsTheWait it moves on to row 22, just as after a real key.
TEST(KeyToEnd, InputThatHasRunOutRaisesOrEndsTheWait) {
  struct Case {
    InputRunOut runOut;
    int error;
    CursorPlace cursorAfter;
  };
  const std::vector<Case> cases = {
      {InputRunOut::raises, inputPastEnd, CursorPlace{21, 32}},
      {InputRunOut::endsTheWait, 0, CursorPlace{22, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.runOut));
    RecordingDisplay display;
    Console console(display);
    console.clear();
    console.locate(20, 1);
    MemorySource noInput("");
    StreamKeys keys(noInput);
    EXPECT_EQ(errorOf([&] { waitForKeyToEnd(console, keys, c.runOut); }), c.error);
    EXPECT_EQ(rowText(console.screen(), 21), "Hit any key to return to system");
    EXPECT_EQ(console.cursorPosition(), c.cursorAfter);
  }
}

}  // namespace
}  // namespace dirlume
