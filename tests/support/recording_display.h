// A display for tests: keeps a copy of the screen it was last shown and
// counts the refreshes, beeps and finish calls the console made.
#pragma once

#include "console/display.h"
#include "console/screen.h"

namespace dirlume {

struct RecordingDisplay : Display {
  void refresh(const Screen& shown) override {
    screen = shown;
    ++refreshCount;
  }
  void beep() override { ++beepCount; }
  void finish(const Screen& shown) override {
    finishedScreen = shown;
    ++finishCount;
  }

  Screen screen{};          // as of the last refresh
  Screen finishedScreen{};  // as handed to finish
  int refreshCount = 0;
  int beepCount = 0;
  int finishCount = 0;
};

}  // namespace dirlume
