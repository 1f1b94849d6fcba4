// The display of an unattended run whose output is not a terminal: nothing
// is shown while the run goes on, and the final screen is written out as
// plain text when it ends.
#pragma once

#include "console/display.h"
#include "console/terminal.h"

namespace dirlume {

class TextDisplay final : public Display {
 public:
  explicit TextDisplay(TerminalOutput& output) : output_(output) {}
  void refresh(const Screen&) override {}
  void beep() override {}
  // Writes the 25 rows as UTF-8 lines without trailing blanks, leaving out
  // the empty rows at the end; never an escape sequence.
  void finish(const Screen& screen) override;

 private:
  TerminalOutput& output_;
};

}  // namespace dirlume
