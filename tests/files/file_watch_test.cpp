// The watch of the preview on the real disk (inotify): each way a file can
// change is told once under the name it was given, other files of the same
// folder are not, a file of a folder that is not there is left out, and a
// new set of files keeps what was noticed before it.
#include "files/file_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "support/scratch_files.h"

namespace dirlume {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough for an event on a loaded machine; a watch that works answers
// at once.
constexpr std::chrono::milliseconds eventWait = 5s;
// How long nothing is waited for when nothing should come.
constexpr std::chrono::milliseconds quietWait = 200ms;

TEST(InotifyWatch, TellsEveryWayAWatchedFileChangesAndNothingElse) {
  ScratchDirectory scratch;
  fs::create_directories(scratch / "lists");
  const fs::path listing = scratch / "lists" / "utils.lst";
  const fs::path site = scratch / "board.toml";
  writeFile(listing, "one");
  writeFile(site, "title = \"x\"");
  writeFile(scratch / "lists" / "other.lst", "other");

  struct Change {
    const char* what;
    std::function<void()> make;
    std::set<fs::path> told;
  };
  const Change changes[] = {
      {"written in place", [&] { writeFile(listing, "two"); }, {listing}},
      {"replaced by a rename", [&] {
         writeFile(scratch / "lists" / "utils.lst.new", "three");
         fs::rename(scratch / "lists" / "utils.lst.new", listing);
       }, {listing}},
      {"written again after the rename", [&] { writeFile(listing, "four"); }, {listing}},
      {"its time changed", [&] { fs::last_write_time(listing, fs::last_write_time(listing) + 1s); }, {listing}},
      {"deleted", [&] { fs::remove(listing); }, {listing}},
      {"made again", [&] { writeFile(listing, "five"); }, {listing}},
      {"two at once", [&] {
         writeFile(listing, "six");
         writeFile(site, "title = \"y\"");
       }, {listing, site}},
      {"another file of its folder", [&] { writeFile(scratch / "lists" / "other.lst", "changed"); }, {}},
  };
  InotifyWatch watch;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Watched anew after each change, as serve does after each rebuild.
    watch.watch({listing, site, scratch / "missing" / "gone.lst"});
    change.make();
    std::set<fs::path> told = watch.changes(change.told.empty() ? quietWait : eventWait);
    // The rest of the same change, which may come a moment later.
    if (!told.empty()) told.merge(watch.changes(quietWait));
    EXPECT_EQ(told, change.told);
    EXPECT_EQ(watch.changes(0ms), std::set<fs::path>{});
  }
}

TEST(InotifyWatch, AChangeNoticedBeforeANewSetOfFilesIsKept) {
  ScratchDirectory scratch;
  const fs::path first = scratch / "first.lst";
  const fs::path second = scratch / "second.lst";
  writeFile(first, "one");
  writeFile(second, "one");
  InotifyWatch watch;
  watch.watch({first});
  writeFile(first, "two");
  watch.watch({first, second});
  writeFile(second, "two");
  std::set<fs::path> told = watch.changes(eventWait);
  told.merge(watch.changes(quietWait));
  EXPECT_EQ(told, (std::set<fs::path>{first, second}));
}

}  // namespace
}  // namespace dirlume
