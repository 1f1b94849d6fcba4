// The table of outputs: the names the command line and the site file take,
// which outputs are pages, and how the lists beside a page link.
#include "render/outputs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/classic/classic_page.h"
#include "support/memory_streams.h"
#include "support/raised_error.h"

namespace dirlume {
namespace {

// Names are matched by exact case. "json" names an output but not a page, so outputFormatNamed
// knows it and pageFormatNamed does not. The list of names is compared in order as well, so
// reordering the table of outputs fails here.
TEST(Outputs, EveryNameNamesItsFormatAndOnlyPagesArePageFormats) {
  struct Case {
    const char* name;
    OutputFormat format;
    bool page;
  };
  const Case cases[] = {
      {"classic", OutputFormat::classic, true},
      {"modern", OutputFormat::modern, true},
      {"json", OutputFormat::json, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outputFormatNamed(c.name), c.format);
    EXPECT_EQ(nameOf(c.format), c.name);
    EXPECT_EQ(isPageFormat(c.format), c.page);
    EXPECT_EQ(pageFormatNamed(c.name).has_value(), c.page);
  }
  EXPECT_EQ(outputFormatNamed("Modern"), std::nullopt);
  EXPECT_EQ(outputFormatNamed("search"), std::nullopt) << "the search file is a build's own";
  EXPECT_EQ(outputFormatNames(), (std::vector<std::string>{"classic", "modern", "json"}));
  EXPECT_EQ(pageFormatChoices(), "\"classic\", \"modern\"");
}

// A classic page writes its file links in lower case, so a list beside it must do the same
// whatever the setting says. Beside a modern page the setting stands.
TEST(Outputs, ListsBesideAClassicPageLinkItsLowerCasedNames) {
  EXPECT_EQ(linkCaseBeside(OutputFormat::classic, LinkCase::asIs), LinkCase::lower);
  EXPECT_EQ(linkCaseBeside(OutputFormat::modern, LinkCase::asIs), LinkCase::asIs);
  EXPECT_EQ(linkCaseBeside(OutputFormat::modern, LinkCase::lower), LinkCase::lower);
}

// The names of the files the records tell.
struct RecordNames final : FileListener {
  std::vector<std::string> names;
  void file(const FileRecord& record) override { names.push_back(record.name); }
};

// What one reading leaves behind, kept even when it fails, so that a failing listing can be
// compared with another.
struct ClassicReading {
  std::string page;  // every byte written, including those before a failure
  int error = 0;
  std::vector<std::string> records;  // of the same reading
};

// Reads the listing once and feeds both the classic page and the collector of names. The page is
// started before the reading and finished with its summary. An error skips what is left of these
// steps, but the bytes and records so far are still returned. The sink is declared outside the
// block because it must outlive the writer.
ClassicReading readBeside(const std::string& listingText, float headerLines) {
  PageSettings settings;
  settings.headerLinesToSkip = headerLines;
  SinkRecord sink;
  ClassicReading result;
  {
    OutputWriter file(std::make_unique<MemorySink>(sink));
    const std::unique_ptr<ListingOutput> page = classicPage(file, settings, CalendarDate{2026, 12, 23});
    ListingOutput* const outputs[] = {page.get()};
    RecordNames records;
    ListingReader listing(std::make_unique<MemorySource>(listingText, 3));
    result.error = errorOf([&] {
      page->start();
      const ListingSummary summary = readIntoOutputs(settings, Reading{}, listing, outputs, &records);
      page->finish(summary);
    });
    // Closed before the sink is read below, so that the writer has nothing left to pass on.
    file.close();
    result.records = records.names;
  }
  result.page = sink.bytes;
  return result;
}

TEST(Outputs, AClassicPageEndsAtTheFirstCtrlZWhileTheReadersReadOn) {
  //                         1         2         3
  //                123456789012345678901234567890123
  const std::string one = "ONE.ZIP           100  01-15-96 first\r\n";
  const std::string two = "TWO.ZIP           200  02-15-96 second\r\n";
  struct Case {
    const char* label;
    std::string listing;
    float headerLines;
    std::vector<std::string> records;
  };
  // The header decides the outcome. In "HEAD", line end, Ctrl-Z, one header line is complete
  // before the mark and both files are told. With two to skip, the header runs into the mark and
  // no file is told. A mark directly after "HEAD" ends that line, so one header line is complete
  // there too.
  const std::vector<Case> cases = {
      {"in the body", one + "\x1a" + two, 0, {"ONE.ZIP", "TWO.ZIP"}},
      {"inside a line", one + "TW\x1a" + two, 0, {"ONE.ZIP", "TWO.ZIP"}},
      {"first", "\x1a" + one, 0, {"ONE.ZIP"}},
      {"right after the header", "HEAD\r\n\x1a" + one + two, 1, {"ONE.ZIP", "TWO.ZIP"}},
      {"ending the last header line", "HEAD\x1a" + one + two, 1, {"ONE.ZIP", "TWO.ZIP"}},
      {"the header running into it", "HEAD\r\n\x1a" + one + two, 2, {}},
      {"the header running into it, first", "\x1a" + one, 1, {}},
      {"a run of them", one + "\x1a\x1a\0\x1a" + two, 0, {"ONE.ZIP", "TWO.ZIP"}},
      {"only at the very end", one + two + "\x1a\x1a", 0, {"ONE.ZIP", "TWO.ZIP"}},
      {"the header running into the very end", one + "\x1a", 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The classic page sees the listing up to its first Ctrl-Z, and no more.
    const ClassicReading cut = readBeside(c.listing.substr(0, c.listing.find('\x1a')), c.headerLines);
    // The page from the full listing must match, byte for byte and in its error, the page from the
    // text before the mark. The records are checked on the full listing alone, since they go on
    // past it.
    const ClassicReading read = readBeside(c.listing, c.headerLines);
    EXPECT_EQ(read.page, cut.page);
    EXPECT_EQ(read.error, cut.error);
    EXPECT_EQ(read.records, c.records);
  }
  // The header running past the first Ctrl-Z is error 62, as for a listing
  // that ends there.
  EXPECT_EQ(readBeside("HEAD\r\n\x1a" + one, 2).error, inputPastEnd);
}

}  // namespace
}  // namespace dirlume
