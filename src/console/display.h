// Where the console shows its screen model: a real terminal, a text dump for
// unattended runs, or nothing at all in tests.
#pragma once

#include "console/screen.h"

namespace dirlume {

class Display {
 public:
  virtual ~Display() = default;
  // Makes the display show `screen`; called at the end of every console
  // operation, so it must cost nothing when nothing changed.
  virtual void refresh(const Screen& screen) = 0;
  virtual void beep() = 0;
  // The run is over: leave `screen` for the user and give the terminal back.
  virtual void finish(const Screen& screen) = 0;
};

}  // namespace dirlume
