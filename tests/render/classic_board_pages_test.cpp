// The classic index and new-files pages of a board: their rows, with the
// size and date cells the classic listing page writes too.
#include "render/classic/classic_index.h"
#include "render/classic/classic_new_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/written_page.h"

namespace dirlume {
namespace {

// Looks for plain substrings, so it proves neither the order of the fragments nor how often they
// occur. Where adjacency matters, the tests put several rows or tags into one fragment. The
// missing fragment is printed on failure, and the loop goes on to the next one.
void expectHolds(const std::string& page, const std::vector<std::string>& fragments) {
  for (const std::string& fragment : fragments) EXPECT_NE(page.find(fragment), std::string::npos) << fragment;
}

TEST(ClassicIndexPage, OneRowPerAreaWithItsSummary) {
  // The three rows go from complete to bare. The second has a summary of zero bytes and no date,
  // which must show "0 bytes" and an empty date cell. The third has no page and no summary, so its
  // title stands without a link and its cells stay empty but are still written.
  const std::vector<IndexRow> rows = {
      {"Utilities", "utils.htm", "Packers & more", ListingSummary{12, 48128, CalendarDate{2002, 1, 15}}},
      {"Empty", "empty.htm", "", ListingSummary{3, 0, std::nullopt}},
      {"New", "", "", std::nullopt},
  };
  // The size is rounded for people here: 48128 / 1024 is exactly 47, hence "47 KB".
  const std::string page = writtenPage([&](OutputWriter& writer) {
    writeClassicIndexPage(writer, IndexSettings{"The Lantern", "", "", "en"}, rows, CalendarDate{2026, 12, 23}, std::nullopt);
  });
  // The description is the setting's bytes, as the classic pages write them.
  expectHolds(page, {
      "<CENTER><TABLE BORDER=0>\r\n",
      "<TR><TD ALIGN=LEFT VALIGN=TOP><a href=\"utils.htm\">Utilities</a></TD><TD ALIGN=RIGHT VALIGN=TOP>12"
      "</TD><TD ALIGN=RIGHT VALIGN=TOP>47 KB</TD><TD ALIGN=MIDDLE VALIGN=TOP>01-15-02</TD><TD>Packers & more"
      "</TD></TR>\r\n",
      "<TR><TD ALIGN=LEFT VALIGN=TOP><a href=\"empty.htm\">Empty</a></TD><TD ALIGN=RIGHT VALIGN=TOP>3"
      "</TD><TD ALIGN=RIGHT VALIGN=TOP>0 bytes</TD><TD ALIGN=MIDDLE VALIGN=TOP></TD><TD></TD></TR>\r\n",
      "<TR><TD ALIGN=LEFT VALIGN=TOP>New</TD><TD ALIGN=RIGHT VALIGN=TOP></TD><TD ALIGN=RIGHT VALIGN=TOP>"
      "</TD><TD ALIGN=MIDDLE VALIGN=TOP></TD><TD></TD></TR>\r\n</TABLE></CENTER><div align=center>",
  });
}

TEST(ClassicNewFilesPage, OneRowPerFileInUtf8) {
  // A later line's indent is kept in the record; the classic page has none.
  FileRecord tool{"ABC.ZIP", "files/abc.zip", 48128, CalendarDate{1996, 1, 15}, false, {"A tool", "   with <docs>"}};
  // With an empty link the name must appear as bare text, and the missing size, date and
  // description must leave empty cells, so the columns still line up.
  FileRecord gone{"GONE.ZIP", "", std::nullopt, std::nullopt, true, {}};
  // Both files share one area, whose title is repeated in each row. Its "&" must come out as
  // "&amp;" here, unlike the description on the index page.
  const std::vector<NewFile> files = {{"utils", "Utilities & more", "utils.htm", tool},
                                      {"utils", "Utilities & more", "utils.htm", gone}};
  const std::string page = writtenPage([&](OutputWriter& writer) {
    writeClassicNewFilesPage(writer, IndexSettings{"New files", "", "1", "en"}, files, 30, "index.htm", "Index",
                             CalendarDate{2026, 12, 23});
  });
  // The size is exact, where the index shows it for people.
  expectHolds(page, {
      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\r\n",
      "<TR><TD ALIGN=LEFT VALIGN=TOP><a href=\"utils.htm\">Utilities &amp; more</a></TD>"
      "<TD ALIGN=RIGHT VALIGN=TOP><a href=\"files/abc.zip\">ABC.ZIP</a></TD><TD ALIGN=RIGHT VALIGN=TOP>48128"
      "</TD><TD ALIGN=MIDDLE VALIGN=TOP>01-15-96</TD><TD>A tool<br>with &lt;docs&gt;</TD></TR>\r\n",
      "<TR><TD ALIGN=LEFT VALIGN=TOP><a href=\"utils.htm\">Utilities &amp; more</a></TD>"
      "<TD ALIGN=RIGHT VALIGN=TOP>GONE.ZIP</TD><TD ALIGN=RIGHT VALIGN=TOP></TD><TD ALIGN=MIDDLE VALIGN=TOP>"
      "</TD><TD></TD></TR>\r\n</TABLE></CENTER><p><b><i>Go back to <a HREF=\"index.htm\">Index</a></i></b>",
  });
  // The message for an empty window must not appear once there are files.
  EXPECT_EQ(page.find("Nothing new"), std::string::npos);
}

TEST(ClassicNewFilesPage, NothingNewSaysSoBeforeTheLinkBack) {
  const std::string page = writtenPage([&](OutputWriter& writer) {
    // An empty file list with a window of 1 day also pins the singular: "1 day", not "1 days".
    writeClassicNewFilesPage(writer, IndexSettings{"New files", "", "", "en"}, {}, 1, "index.htm", "Index",
                             CalendarDate{2026, 12, 23});
  });
  // One unbroken fragment, so the message must stand directly between the end of the table and the
  // link back.
  expectHolds(page, {"</TABLE></CENTER><p><b><i>Nothing new in the last 1 day.</i></b>&nbsp;</p>"
                     "<p><b><i>Go back to <a HREF=\"index.htm\">Index</a></i></b>&nbsp;</p><div align=center>"});
}

}  // namespace
}  // namespace dirlume
