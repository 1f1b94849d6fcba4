// A whole run in memory: the form typed from a key script, the files in a
// MemoryFileSystem (or a kind of it that fails on purpose), the date fixed
// at 5 March 1996, and the final screen read back row by row.
#pragma once

#include <string>
#include <vector>

#include "app/run_conversion.h"
#include "console/console.h"
#include "console/screen_text.h"
#include "support/memory_files.h"
#include "support/recording_display.h"
#include "support/scripted_keys.h"

namespace dirlume {

// The nine answers of a run, in form order.
inline std::vector<std::string> formAnswers(const std::string& listing = "files.lst",
                                            const std::string& page = "index.htm",
                                            const std::string& borderWidth = "2",
                                            const std::string& headerLines = "2") {
  return {listing, "My files", "", borderWidth, page, "files/", "Back", "main.htm", headerLines};
}

template <class Files = MemoryFileSystem>
struct MemoryRun {
  RecordingDisplay display;
  Console console{display};
  ScriptedKeys keys;
  Files files;

  // Types each answer followed by Enter.
  MemoryRun& answer(const std::vector<std::string>& answers) {
    for (const std::string& text : answers) keys.type(text).type(enterKey);
    return *this;
  }
  int go() { return runConversion({console, keys, files, [] { return CalendarDate{1996, 3, 5}; }}); }
  const Screen& screen() const { return display.finishedScreen; }
  std::string row(int number) const { return rowText(screen(), number); }
};

}  // namespace dirlume
