// What a build keeps of an area's files for the new-files page and the
// feed: each description cut to what they show, where a character begins,
// and of many files the newest new ones and the earliest later ones.
#include "render/recent_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dirlume {
namespace {

TEST(ShownAsNew, CutsTheDescriptionToWhatThePagesShowWhereACharacterBegins) {
  const std::string e = "\u00e9";  // two bytes
  struct Case {
    std::string line;
    std::string shown;
  };
  const Case cases[] = {
      {std::string(descriptionLineBytesShown - 2, 'x') + e, std::string(descriptionLineBytesShown - 2, 'x') + e},
      {std::string(descriptionLineBytesShown - 1, 'x') + e, std::string(descriptionLineBytesShown - 1, 'x')},
      {std::string(descriptionLineBytesShown, 'x') + e, std::string(descriptionLineBytesShown, 'x')},
      {e + std::string(descriptionLineBytesShown, 'y'), e + std::string(descriptionLineBytesShown - e.size(), 'y')},
  };
  for (const Case& c : cases) {
    FileRecord file{"A.ZIP", "files/a.zip", 10, CalendarDate{2024, 3, 1}, false, {c.line}};
    const FileRecord shown = shownAsNew(file);
    EXPECT_EQ(shown.description, std::vector<std::string>{c.shown}) << c.line.size();
    file.description = shown.description;
    EXPECT_EQ(shown, file) << "nothing else changed";
  }

  FileRecord many{"B.ZIP", "", std::nullopt, CalendarDate{2024, 3, 1}, true, {}, "x", true, 3};
  for (std::size_t line = 0; line < descriptionLinesShown + 5; ++line) many.description.push_back(std::to_string(line));
  const FileRecord shown = shownAsNew(many);
  ASSERT_EQ(shown.description.size(), descriptionLinesShown);
  EXPECT_EQ(shown.description.back(), std::to_string(descriptionLinesShown - 1));
  EXPECT_EQ(shown.listedDate, "x");
  EXPECT_TRUE(shown.markedNew);
  EXPECT_EQ(shown.downloads, 3);
}

TEST(RecentFileKeeper, KeepsTheNewestNewAndTheEarliestLaterInListingOrder) {
  const CalendarDate built{2024, 3, 10};
  RecentFileKeeper keeper(built, 30);
  // Three times as many of one new day as are shown, one old file, and
  // later ones on two days: the first of the new day in listing order, and
  // the later ones up to where the second day is cut.
  std::vector<std::string> expected;
  for (std::size_t at = 0; at < 3 * newFilesShown; ++at) {
    const std::string name = std::string("N").append(std::to_string(at));
    keeper.file({name, "", std::nullopt, CalendarDate{2024, 3, 9}, false, {}});
    if (at < newFilesShown) expected.push_back(name);
    keeper.file({"OLD", "", std::nullopt, CalendarDate{2024, 1, 1}, false, {}});
    if (at == 0) {
      keeper.file({"SOON", "", std::nullopt, CalendarDate{2024, 3, 11}, false, {}});
      expected.push_back("SOON");
    }
    const std::string later = std::string("L").append(std::to_string(at));
    keeper.file({later, "", std::nullopt, CalendarDate{2024, 4, 1}, false, {}});
    if (at < newFilesShown - 1) expected.push_back(later);
  }
  const RecentFiles kept = keeper.take();
  std::vector<std::string> names;
  for (const FileRecord& file : kept.files) names.push_back(file.name);
  EXPECT_EQ(names, expected);
  EXPECT_EQ(kept.enoughBefore, (CalendarDate{2024, 4, 1})) << "a file of that day was left out";

  RecentFileKeeper few(built, 30);
  few.file({"SOON", "", std::nullopt, CalendarDate{2024, 3, 11}, false, {}});
  EXPECT_EQ(few.take().enoughBefore, std::nullopt) << "nothing left out";
}

}  // namespace
}  // namespace dirlume
