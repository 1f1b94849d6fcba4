// The listing read as PCBoard writes it: what each line is, and the records
// the reader streams from a whole listing.
#include "listing/pcboard_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "errors/run_error.h"
#include "listing/listing_summary.h"
#include "support/listing_lines.h"
#include "support/memory_streams.h"
#include "support/raised_error.h"

namespace dirlume {
namespace {

TEST(PcboardLines, EachLineIsAFileASecondaryAHeadingOrLeftOut) {
  struct Case {
    std::string line;
    PcboardLine kind;
  };
  const std::string bar = std::string(31, ' ') + "| ";
  const std::vector<Case> cases = {
      {fileLine("PKZ204G.EXE", "202574", "07-15-93", "PKZIP"), PcboardLine::file},
      {fileLine("PKZ204G.EXE", "202574", "07-15-93", ""), PcboardLine::file},
      {fileLine("OLD.ZIP", "", "OFF-LINE", "gone to tape"), PcboardLine::file},
      {fileLine("BAD.ZIP", "", "DELETED", "by the sysop"), PcboardLine::file},
      {fileLine("Y2K.ZIP", "1", "02-29-00", "a leap day of 2000"), PcboardLine::file},
      // Dates the calendar does not have, or in the wrong columns.
      {fileLine("NOT.ZIP", "1", "02-29-99", "no leap day in 1999"), PcboardLine::heading},
      {fileLine("NOT.ZIP", "1", "13-01-96", ""), PcboardLine::heading},
      {"NOT.ZIP   1  07-15-93 moved two columns left", PcboardLine::heading},
      {fileLine("NOT.ZIP", "1", "offline", ""), PcboardLine::heading},
      {bar + "more of the description", PcboardLine::secondary},
      {" |short", PcboardLine::secondary},
      {"\t| a tab is no blank", PcboardLine::heading},
      {"    no bar at all", PcboardLine::heading},
      {"| bar in column 1", PcboardLine::heading},
      {"-------------------- Games --------------------", PcboardLine::heading},
      {"", PcboardLine::heading},
      {"%C:\\PCB\\GEN\\BLT1", PcboardLine::omitted},
      {"!SHOWNEW.PPE", PcboardLine::omitted},
      {std::string("!").append(fileLine("X.ZIP", "1", "07-15-93", "").substr(1)), PcboardLine::omitted},
  };
  for (const Case& c : cases) EXPECT_EQ(classifyPcboardLine(c.line), c.kind) << '"' << c.line << '"';
}

TEST(PcboardLines, AFileLineGivesItsFieldsAsListed) {
  const std::string line = fileLine("Pkz204g.EXE", "202574", "07-15-93", "PKZIP  2.04g ");
  const ListedFile file = pcboardFile(line);
  EXPECT_EQ(file.name, "Pkz204g.EXE");
  EXPECT_EQ(file.size, "202574");
  EXPECT_EQ(file.date, "07-15-93");
  EXPECT_EQ(file.description, "PKZIP  2.04g ");
  ASSERT_TRUE(file.listed);
  EXPECT_EQ(isoDateText(*file.listed), "1993-07-15");
  EXPECT_FALSE(file.offline);

  const std::string goneLine = fileLine("GONE.ZIP", "", "OFF-LINE", "");
  const ListedFile gone = pcboardFile(goneLine);
  EXPECT_EQ(gone.date, "OFF-LINE");
  EXPECT_EQ(gone.size, "");
  EXPECT_EQ(gone.description, "");
  EXPECT_TRUE(gone.offline);

  EXPECT_EQ(secondaryText("    | text after | the first bar"), " text after | the first bar");
}

// Every record as one line of text, in the order they came.
struct RecordLog final : ListingEvents {
  std::vector<std::string> events;
  void bannerLine(std::string_view line) override { events.push_back("banner " + std::string(line)); }
  void bannerEnd() override { events.push_back("banner end"); }
  void fileStart(const ListedFile& file) override { events.push_back("file " + std::string(file.name)); }
  void descriptionLine(std::string_view text) override { events.push_back("more " + std::string(text)); }
  void fileEnd() override { events.push_back("file end"); }
  void heading(std::string_view line) override { events.push_back("heading " + std::string(line)); }
};

std::vector<std::string> recordsOf(const std::string& listingText, float headerLines, ListingSummary& summary) {
  ListingReader listing(std::make_unique<MemorySource>(listingText, 7));
  RecordLog log;
  SummaryCount count(summary);
  EventFanOut events;
  events.add(log);
  events.add(count);
  PcboardReader reader(events, ReadingRules{});
  readListingLines(listing, headerLines, reader);
  return log.events;
}

TEST(PcboardLines, ARecordEndsWhenTheNextLineThatIsNotSecondaryComes) {
  const std::string bar = std::string(31, ' ') + "|";
  const std::string listing = "Welcome\r\n%BANNER.TXT\r\n" +
                              fileLine("A.ZIP", "100", "01-15-96", "first") + "\r\n" + bar + "second\r\n" +
                              "!RUN.PPE\r\n" + bar + "third\r\n" + "-- Games --\r\n" + bar + "orphan\r\n" +
                              fileLine("B.ZIP", "24", "02-01-97", "") + "\r\n" +
                              fileLine("C.ZIP", "", "OFF-LINE", "") + "\n";
  ListingSummary summary;
  const std::vector<std::string> expected = {
      "banner Welcome", "banner end",  "file A.ZIP",        "more second",      "more third",
      "file end",       "heading -- Games --", "heading orphan", "file B.ZIP", "file end",
      "file C.ZIP",     "file end",
  };
  EXPECT_EQ(recordsOf(listing, 2, summary), expected);
  EXPECT_EQ(summary.files, 3);
  EXPECT_EQ(summary.totalBytes, 124);
  EXPECT_EQ(isoDateText(*summary.newest), "1997-02-01");
}

TEST(PcboardLines, AHeaderLongerThanTheListingIsError62) {
  ListingSummary summary;
  EXPECT_EQ(errorOf([&] { recordsOf("one line\r\n", 2, summary); }), inputPastEnd);
  EXPECT_EQ(recordsOf("", 0, summary), std::vector<std::string>{"banner end"});
}

}  // namespace
}  // namespace dirlume
