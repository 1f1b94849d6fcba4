// The outputs of a listing through the real file layer (the summary, what
// each failure says it is about) and in memory (one reading for a page and
// the list beside it, and the order in which they take their places).
#include "app/listing_job.h"

#include <gtest/gtest.h>

#include <string>

#include "errors/run_error.h"
#include "files/posix_file_system.h"
#include "support/memory_files.h"
#include "support/scratch_files.h"

namespace dirlume {
namespace {

// A number of 0 with an empty subject stands for a run that raised nothing.
struct Outcome {
  int number = 0;
  std::string subject;
};

// Catches RunError alone, so an exception of another type reaches the test and fails it.
Outcome failureOf(const PageSettings& settings) {
  PosixFileSystem files;
  try {
    writePage(settings, files, CalendarDate{1996, 3, 5});
  } catch (const RunError& error) {
    // The subject is copied into a string of its own, as the error object ends with this handler.
    return {error.number(), std::string(error.subject())};
  }
  return {};
}

class PageJobTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the scratch directory already exists although it
  // is declared further down.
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
  // The sizes of both files together: 1000 + 24 = 1024.
  EXPECT_EQ(summary.totalBytes, 1024);
  // The second file's date. It is later than the date handed to writePage, 5 March 1996, so the
  // newest date must come from the listing.
  EXPECT_EQ(isoDateText(*summary.newest), "1997-02-01");
  EXPECT_NE(readFile(scratch / "files.htm").find("abc.zip"), std::string::npos);
}

TEST_F(PageJobTest, EachFailureNamesWhatItIsAbout) {
  const std::string listing = settings.sourceFile;
  struct Case {
    const char* what;
    // A plain function pointer, which a lambda converts to only if it captures nothing. That is
    // why the scratch directory is passed in as an argument.
    void (*change)(PageSettings&, const ScratchDirectory&);
    int number;
    std::string subject;
  };
  // The subject is the path as set for a file, and the setting's name, "title", for a caption. For
  // a missing folder it is the page's path, not the folder's. The listing has three lines, so
  // leaving out nine runs past its end.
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
    // Each case changes a copy, so no change carries over into the next case.
    PageSettings changed = settings;
    c.change(changed, scratch);
    const Outcome outcome = failureOf(changed);
    EXPECT_EQ(outcome.number, c.number);
    EXPECT_EQ(outcome.subject, c.subject);
    // A failed run must leave no hidden temporary file beside the page.
    EXPECT_EQ(scratch.hiddenNames(), std::vector<std::string>{});
  }
}

// Every file the reading tells of.
struct RecordedFiles final : FileListener {
  std::vector<std::string> names;
  void file(const FileRecord& file) override { names.push_back(file.name); }
};

class OutputsInMemory : public ::testing::Test {
 protected:
  OutputsInMemory() {
    // The line that starts with a bar continues the description of ABC.ZIP, so four lines after
    // the split hold one header, two files and one continuation.
    files.files["files.lst"] = "Header\r\nABC.ZIP          1000  01-15-96 A tool\r\n                               |more\r\n"
                               "DEF.ZIP            24  02-01-97 More\r\n";
    settings.sourceFile = "files.lst";
    settings.outputFile = "files.htm";
    settings.pageTitle = "Files";
    settings.headerLinesToSkip = 1;
    settings.format = OutputFormat::modern;
    settings.listName = "files";
  }

  // One entry for each output of the single reading, the page first and its list second.
  const std::vector<OutputFile> pageAndList = {{OutputFormat::modern, "files.htm"}, {OutputFormat::json, "files.json"}};
  MemoryFileSystem files;
  PageSettings settings;
};

TEST_F(OutputsInMemory, OneReadingWritesThePageTheListBesideItAndTheRecords) {
  // Chunks of 16 bytes are shorter than a file's line, so lines must be put together across
  // chunks. The 8 bytes of "Header" and its line end leave the first chunk ending just after
  // "ABC.ZIP".
  files.listingChunkSize = 16;
  RecordedFiles records;
  const ListingSummary summary = writeOutputs(settings, files, CalendarDate{1996, 3, 5}, pageAndList, &records);
  EXPECT_EQ(summary.files, 2);
  // The continuation line makes no record of its own; its text shows up as the second item of the
  // description in the list.
  EXPECT_EQ(records.names, (std::vector<std::string>{"ABC.ZIP", "DEF.ZIP"}));
  // Checked before the lookups below, since indexing a map by a name it lacks would add an empty
  // entry.
  ASSERT_TRUE(files.files.contains("files.htm") && files.files.contains("files.json"));
  EXPECT_NE(files.files["files.htm"].find(">ABC.ZIP</a>"), std::string::npos);
  EXPECT_NE(files.files["files.json"].find("\"description\":[\"A tool\",\"more\"]"), std::string::npos)
      << files.files["files.json"];
  EXPECT_NE(files.files["files.json"].find("\"count\":2,"), std::string::npos);
}

TEST_F(OutputsInMemory, AListTakesItsPlaceOnlyAfterItsPage) {
  // The page is committed before the list: a page that cannot be put in
  // place takes the new list with it.
  files.failCommitting("files.htm", diskFull);
  try {
    writeOutputs(settings, files, CalendarDate{1996, 3, 5}, pageAndList);
    ADD_FAILURE() << "the failed commit is raised";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), diskFull);
  }
  // The list must be neither committed nor left open once its page has failed, so no list
  // describes a page that was not put in place.
  EXPECT_FALSE(files.pages["files.json"].committed);
  EXPECT_FALSE(files.pages["files.json"].open);
  EXPECT_FALSE(files.files.contains("files.json"));

  // And a page that cannot be made leaves the list unmade.
  MemoryFileSystem again;
  // A fresh file system with the listing alone, so neither the failure set above nor the pages of
  // that run reach this half.
  again.files = {{"files.lst", files.files["files.lst"]}};
  again.failOpening("files.htm", pathNotFound);
  try {
    writeOutputs(settings, again, CalendarDate{1996, 3, 5}, pageAndList);
    ADD_FAILURE() << "the failed creation is raised";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), pathNotFound);
    // The error names the page that could not be opened, not the list beside it.
    EXPECT_EQ(error.subject(), "files.htm");
  }
  EXPECT_FALSE(again.files.contains("files.json"));
}

}  // namespace
}  // namespace dirlume
