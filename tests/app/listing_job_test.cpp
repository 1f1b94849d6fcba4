// A whole page through the real file layer: the summary it gives, and what
// each failure says it is about.
#include "app/listing_job.h"

#include <gtest/gtest.h>

#include <string>

#include "files/posix_file_system.h"
#include "errors/run_error.h"
#include "support/scratch_files.h"

namespace dirlume {
namespace {

struct Outcome {
  int number = 0;
  std::string subject;
};

Outcome failureOf(const PageSettings& settings) {
  PosixFileSystem files;
  try {
    writePage(settings, files, CalendarDate{1996, 3, 5});
  } catch (const RunError& error) {
    return {error.number(), std::string(error.subject())};
  }
  return {};
}

class PageJobTest : public ::testing::Test {
 protected:
  PageJobTest() {
    writeFile(scratch / "files.lst", "Header\r\nABC.ZIP          1000  01-15-96 A tool\r\nDEF.ZIP            24  02-01-97 More\r\n");
    settings.sourceFile = (scratch / "files.lst").string();
    settings.outputFile = (scratch / "files.htm").string();
    settings.pageTitle = "Files";
    settings.headerLinesToSkip = 1;
  }
  ScratchDirectory scratch;
  PageSettings settings;
};

TEST_F(PageJobTest, WritesThePageAndSummarisesItsListing) {
  PosixFileSystem files;
  const ListingSummary summary = writePage(settings, files, CalendarDate{1996, 3, 5});
  EXPECT_EQ(summary.files, 2);
  EXPECT_EQ(summary.totalBytes, 1024);
  EXPECT_EQ(isoDateText(*summary.newest), "1997-02-01");
  EXPECT_NE(readFile(scratch / "files.htm").find("abc.zip"), std::string::npos);
}

TEST_F(PageJobTest, EachFailureNamesWhatItIsAbout) {
  const std::string listing = settings.sourceFile;
  struct Case {
    const char* what;
    void (*change)(PageSettings&, const ScratchDirectory&);
    int number;
    std::string subject;
  };
  const Case cases[] = {
      {"no listing", [](PageSettings& s, const ScratchDirectory& d) { s.sourceFile = (d / "none.lst").string(); },
       fileNotFound, (scratch / "none.lst").string()},
      {"no page folder", [](PageSettings& s, const ScratchDirectory& d) { s.outputFile = (d / "no/x.htm").string(); },
       pathNotFound, (scratch / "no/x.htm").string()},
      {"fewer lines than the header", [](PageSettings& s, const ScratchDirectory&) { s.headerLinesToSkip = 9; },
       inputPastEnd, listing},
      {"a caption too long", [](PageSettings& s, const ScratchDirectory&) { s.pageTitle.assign(32767, 't'); },
       illegalFunctionCall, "title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageSettings changed = settings;
    c.change(changed, scratch);
    const Outcome outcome = failureOf(changed);
    EXPECT_EQ(outcome.number, c.number);
    EXPECT_EQ(outcome.subject, c.subject);
    EXPECT_EQ(scratch.hiddenNames(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace dirlume
