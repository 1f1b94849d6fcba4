// The listing read as PCBoard writes it: what each line is, and the records
// the reader streams from a whole listing.
#include "listing/pcboard_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "errors/run_error.h"
#include "listing/listing_summary.h"
#include "support/listing_lines.h"
#include "support/memory_streams.h"
#include "support/raised_error.h"

namespace dirlume {
namespace {

// The rules have an order: a leading % or ! omits a line even when its columns hold a size and a
// date, as the last case does with the first byte of a good file line replaced. A bar makes a line
// secondary only when at least one blank, and nothing but blanks, stands before it.
TEST(PcboardLines, EachLineIsAFileASecondaryAHeadingOrLeftOut) {
  struct Case {
    std::string line;
    PcboardLine kind;
  };
  // Thirty-one blanks put the bar in column 32, just past the date. That column is not required: "
  // |short" has its bar in column 2 and is secondary as well.
  const std::string bar = std::string(31, ' ') + "| ";
  // With a short name the date must stand whole in columns 24 to 31. Cut to 30 bytes, a line ends
  // in 07-15-9 and becomes a heading, and so does one whose date stands further left.
  const std::vector<Case> cases = {
      {fileLine("PKZ204G.EXE", "202574", "07-15-93", "PKZIP"), PcboardLine::file},
      {fileLine("PKZ204G.EXE", "202574", "07-15-93", ""), PcboardLine::file},
      {fileLine("OLD.ZIP", "", "OFF-LINE", "gone to tape"), PcboardLine::file},
      {fileLine("BAD.ZIP", "", "DELETED", "by the sysop"), PcboardLine::file},
      {fileLine("Y2K.ZIP", "1", "02-29-00", "a leap day of 2000"), PcboardLine::file},
      // Dates the calendar does not have are still dates meant.
      {fileLine("LEAP.ZIP", "1", "02-29-99", "no leap day in 1999"), PcboardLine::file},
      {fileLine("MONTH.ZIP", "1", "13-01-96", ""), PcboardLine::file},
      // Not dates, or in the wrong columns.
      {"NOT.ZIP   1  07-15-93 moved two columns left", PcboardLine::heading},
      {fileLine("NOT.ZIP", "1", "offline", ""), PcboardLine::heading},
      {fileLine("NOT.ZIP", "1", "1-2-3", ""), PcboardLine::heading},
      {fileLine("NOT.ZIP", "1", "07-15-93", "").substr(0, 30), PcboardLine::heading},
      {"Uploads-of-the-week 12 files, see 07-15-93", PcboardLine::heading},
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
  // The quotes around a failing line make its leading and trailing blanks visible.
  for (const Case& c : cases) EXPECT_EQ(classifyPcboardLine(c.line), c.kind) << '"' << c.line << '"';
}

// Size and date are each checked as text and as a value, because the text is kept when it does not
// convert: 2,36,80 stays in size while bytes is empty, and 13-01-96 stays in date while listed is
// empty. A line is still a file when one or both values are missing.
TEST(PcboardLines, AFileLineGivesItsSizeDateMarksAndDescription) {
  struct Case {
    std::string line;
    std::string name;
    std::string size;
    std::optional<std::int64_t> bytes;
    std::string date;
    std::string iso;  // empty: no date
    // The star is looked for where the date ends, not in a fixed column: 1-15-96* has it in column
    // 31, 01-15-96* in column 32 and 07-23-102* in column 33.
    bool markedNew;
    // Set only when the brackets after the date hold a number, blanks allowed: [ 7] gives 7. [v2]
    // is no count, so it stays as the start of the description.
    std::optional<std::int64_t> downloads;
    // Either column can set this: OFFLINE in place of TAPE.ZIP's size, whose date is still read,
    // or DELETED in place of GONE.ZIP's date.
    bool offline;
    std::string description;
    DateOrder order = DateOrder::mdy;
  };
  //                       1         2         3
  //              123456789012345678901234567890123
  const std::vector<Case> cases = {
      {"PKZ204G.EXE    202574  07-15-93  PKZIP 2.04g", "PKZ204G.EXE", "202574", 202574, "07-15-93", "1993-07-15",
       false, {}, false, "PKZIP 2.04g"},
      // A month padded with a blank, the description a column late.
      {"1DIR.ZIP         7979   5-10-85  A SAMPLE DIRECTORY", "1DIR.ZIP", "7979", 7979, "5-10-85", "1985-05-10",
       false, {}, false, "A SAMPLE DIRECTORY"},
      {"PAD.ZIP            12  07- 5-93 a day padded", "PAD.ZIP", "12", 12, "07- 5-93", "1993-07-05", false, {},
       false, "a day padded"},
      // Dates that are none: the year 2002 printed as 102 runs into column 32.
      {"Y2K.ZIP           100  07-23-102 three-digit year", "Y2K.ZIP", "100", 100, "07-23-102", "", false, {},
       false, "three-digit year"},
      {"MONTH.ZIP         100  13-01-96 month 13", "MONTH.ZIP", "100", 100, "13-01-96", "", false, {}, false,
       "month 13"},
      {"DAY.ZIP           100  01-32-96 day 32", "DAY.ZIP", "100", 100, "01-32-96", "", false, {}, false, "day 32"},
      {"EURO.ZIP         1024  15.07.93 read day first", "EURO.ZIP", "1024", 1024, "15.07.93", "1993-07-15", false,
       {}, false, "read day first", DateOrder::dmy},
      // Sizes.
      {"GROUPED.ZIP    23,680  01-15-96 separators", "GROUPED.ZIP", "23,680", 23680, "01-15-96", "1996-01-15", false,
       {}, false, "separators"},
      {"HUGE.ZIP    1,234,567  01-15-96", "HUGE.ZIP", "1,234,567", 1234567, "01-15-96", "1996-01-15", false, {},
       false, ""},
      {"ODD.ZIP       2,36,80  01-15-96 no thousands", "ODD.ZIP", "2,36,80", {}, "01-15-96", "1996-01-15", false,
       {}, false, "no thousands"},
      {"FREE.ZIP            *  01-15-96 costs nothing", "FREE.ZIP", "*", {}, "01-15-96", "1996-01-15", false, {},
       false, "costs nothing"},
      {"TAPE.ZIP      OFFLINE  01-15-96 on tape", "TAPE.ZIP", "OFFLINE", {}, "01-15-96", "1996-01-15", false, {},
       true, "on tape"},
      {"GONE.ZIP               DELETED  by the sysop", "GONE.ZIP", "", {}, "DELETED", "", false, {}, true,
       "by the sysop"},
      // Marks after the date.
      {"NEW.ZIP          1024  01-15-96* just in", "NEW.ZIP", "1024", 1024, "01-15-96", "1996-01-15", true, {},
       false, "just in"},
      {"SHORT.ZIP        1024  1-15-96* short date, new", "SHORT.ZIP", "1024", 1024, "1-15-96", "1996-01-15", true,
       {}, false, "short date, new"},
      {"COUNT.ZIP        1024  01-15-96 [12] twelve times", "COUNT.ZIP", "1024", 1024, "01-15-96", "1996-01-15",
       false, 12, false, "twelve times"},
      {"BOTH.ZIP         1024  01-15-96*[ 7]  new and counted", "BOTH.ZIP", "1024", 1024, "01-15-96", "1996-01-15",
       true, 7, false, "new and counted"},
      {"LATE.ZIP          100  07-23-102*[3] late", "LATE.ZIP", "100", 100, "07-23-102", "", true, 3, false, "late"},
      {"NOCOUNT.ZIP      1024  01-15-96 [v2] not a count", "NOCOUNT.ZIP", "1024", 1024, "01-15-96", "1996-01-15",
       false, {}, false, "[v2] not a count"},
      // A name past column 12.
      {"WINDOWS_UTILS.ZIP 4096 01-15-96 long name", "WINDOWS_UTILS.ZIP", "4096", 4096, "01-15-96", "1996-01-15", false,
       {}, false, "long name"},
      {"LONGER-NAME-THAN-12.LZH  23,680  01-15-96*  [4] long, new, counted", "LONGER-NAME-THAN-12.LZH", "23,680",
       23680, "01-15-96", "1996-01-15", true, 4, false, "long, new, counted"},
      {"MUCH_TOO_LONG.ZIP  OFFLINE  13-01-96", "MUCH_TOO_LONG.ZIP", "OFFLINE", {}, "13-01-96", "", false, {}, true,
       ""},
      // Tabs to the next multiple of 8 columns: the size ends in column 21.
      {"TAB.ZIP\t\t 1024  01-15-96 after tabs", "TAB.ZIP", "1024", 1024, "01-15-96", "1996-01-15", false, {}, false,
       "after tabs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Declared outside the call so that text expandTabs puts here lives as long as the view and
    // the record read from it.
    std::string room;
    const std::string_view line = expandTabs(c.line, room);
    // The kind is settled before the fields are read, with the same date order for both calls.
    // EURO.ZIP's 15.07.93 is a date only day first; month first it would ask for month 15.
    ASSERT_EQ(classifyPcboardLine(line, c.order), PcboardLine::file);
    const ListedFile file = pcboardFile(line, c.order);
    EXPECT_EQ(file.name, c.name);
    EXPECT_EQ(file.size, c.size);
    EXPECT_EQ(file.bytes, c.bytes);
    EXPECT_EQ(file.date, c.date);
    EXPECT_EQ(file.listed ? isoDateText(*file.listed) : "", c.iso);
    EXPECT_EQ(file.markedNew, c.markedNew);
    EXPECT_EQ(file.downloads, c.downloads);
    EXPECT_EQ(file.offline, c.offline);
    EXPECT_EQ(file.description, c.description);
  }
}

// A UTF-8 listing keeps PCBoard's columns in characters: a Cyrillic name
// of eight characters is twelve bytes, which counted as columns would push
// the date out of 24-31.
TEST(PcboardLines, AUtf8ListingsColumnsAreCharacters) {
  struct Case {
    std::string line;
    std::string name, size, date, description;
  };
  // Tabs depend on the unit too. CAFÉ.GZ is seven characters but eight bytes: in characters the
  // two tabs reach columns 8 and 16, and 1024 ends in column 21; in bytes they would reach 16 and
  // 24, pushing size and date eight columns right.
  const std::vector<Case> cases = {
      {"\u0418\u0413\u0420\u0410.ZIP         1234  01-15-96  \u0418\u0433\u0440\u0430", "\u0418\u0413\u0420\u0410.ZIP",
       "1234", "01-15-96", "\u0418\u0433\u0440\u0430"},
      {"CAF\u00c9.GZ\t\t 1024  01-15-96 after tabs", "CAF\u00c9.GZ", "1024", "01-15-96", "after tabs"},
      {"\u00c9T\u00c9.TXT        12,345  01-15-96   \u00e9t\u00e9 indented", "\u00c9T\u00c9.TXT", "12,345", "01-15-96",
       "\u00e9t\u00e9 indented"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string room;
    // The same unit has to go to all three calls, since tabs expanded in characters and columns
    // then counted in bytes would not agree on where the date stands.
    const std::string_view line = expandTabs(c.line, room, ColumnUnit::utf8Character);
    ASSERT_EQ(classifyPcboardLine(line, DateOrder::mdy, ColumnUnit::utf8Character), PcboardLine::file);
    const ListedFile file = pcboardFile(line, DateOrder::mdy, ColumnUnit::utf8Character);
    EXPECT_EQ(file.name, c.name);
    EXPECT_EQ(file.size, c.size);
    EXPECT_EQ(file.date, c.date);
    EXPECT_EQ(file.description, c.description);
  }
  // Counted in bytes, the first is no file line.
  EXPECT_EQ(classifyPcboardLine(cases[0].line), PcboardLine::heading);
}

TEST(PcboardLines, ANameLongerThan12ColumnsNeedsASizeAndADateAfterIt) {
  // Each line lacks one part of name, size, date: the first has a date but no size, the second a
  // size but no date, the third a word where the size belongs, and the last a word where the date
  // belongs. Without both, ruled lines and prose would be taken for files.
  for (std::string_view line : {
           "=========================================== 01-15-96",
           "Uploaded-by-our-users 12 files",
           "Uploaded-by-our-users twelve 01-15-96",
           "WINDOWS_UTILS.ZIP 4096 soon",
       }) {
    EXPECT_EQ(classifyPcboardLine(line), PcboardLine::heading) << line;
  }
}

TEST(PcboardLines, AFileLineGivesItsFieldsAsListed) {
  // The mixed case of the name, the double blank inside the description and the blank at its end
  // must all come through unchanged. Only blanks before a description are dropped.
  const std::string line = fileLine("Pkz204g.EXE", "202574", "07-15-93", "PKZIP  2.04g ");
  const ListedFile file = pcboardFile(line);
  EXPECT_EQ(file.name, "Pkz204g.EXE");
  EXPECT_EQ(file.size, "202574");
  EXPECT_EQ(file.date, "07-15-93");
  EXPECT_EQ(file.description, "PKZIP  2.04g ");
  ASSERT_TRUE(file.listed);
  EXPECT_EQ(isoDateText(*file.listed), "1993-07-15");
  EXPECT_FALSE(file.offline);

  // A word in the date column leaves the size and description as empty texts, not as errors, and
  // marks the file offline.
  const std::string goneLine = fileLine("GONE.ZIP", "", "OFF-LINE", "");
  const ListedFile gone = pcboardFile(goneLine);
  EXPECT_EQ(gone.date, "OFF-LINE");
  EXPECT_EQ(gone.size, "");
  EXPECT_EQ(gone.description, "");
  EXPECT_TRUE(gone.offline);

  // The text starts after the first bar, and at most one blank is dropped there: four blanks after
  // the bar leave three, so indented descriptions keep their shape. Later bars are ordinary text.
  EXPECT_EQ(secondaryText("    | text after | the first bar"), "text after | the first bar");
  EXPECT_EQ(secondaryText("    |    indented"), "   indented");
  EXPECT_EQ(secondaryText("    |close"), "close");
}

// The plain shape nearly every file line has is read by its columns'
// bytes alone; every line must read the same as by the general rules. Each
// of a few lines, plain and near it, with each of its first 34 bytes
// changed in turn to each byte that one of the checks looks for.
TEST(PcboardLines, ThePlainShapeReadsAsTheGeneralRulesReadIt) {
  // The bases sit at the edges of the plain shape: a size of eight digits and of one, marks right
  // after the date, a line ending with its date in column 31, the same with a lone bracket in
  // column 32, and bytes above 0x7F that are not valid UTF-8.
  const std::vector<std::string> lines = {
      fileLine("PKZ204G.EXE", "202574", "07-15-93", " PKZIP 2.04g"),
      fileLine("A.ZIP", "12345678", "12-31-99", "eight digits"),
      fileLine("NAME.ZIP", "1", "02-29-00", "").append("*[12] new and counted"),
      fileLine("X", "7", "07-15-93", "[3]"),
      fileLine("SHORT.ZIP", "10", "01-15-96", "").substr(0, 31),
      fileLine("SHORT.ZIP", "10", "01-15-96", ""),
      fileLine("SHORT.ZIP", "10", "01-15-96", "").substr(0, 31).append("["),
      secondaryLine(" a secondary line"),
      std::string(34, ' '),
      "\xC9T\xC9.TXT        12,345  01-15-96   \xE9t\xE9",
  };
  // Beside blanks, digits, date separators and marks, the probes hold bytes above 0x7F, a tab and
  // a NUL. The explicit length and the appended character keep the NUL inside the string, where a
  // plain literal would stop at it.
  const std::string probes = std::string(" 09-./*[|A,\x80\xC3\t", 15) + '\0';
  struct Probe {
    DateOrder order;
    ColumnUnit unit;
  };
  // The separators and digits of a line can form a date in one order and not in another, so every
  // changed line is read in all three orders, and once more with columns counted in characters.
  const Probe readings[] = {{DateOrder::mdy, ColumnUnit::byte},
                            {DateOrder::dmy, ColumnUnit::byte},
                            {DateOrder::ymd, ColumnUnit::byte},
                            {DateOrder::mdy, ColumnUnit::utf8Character}};
  // Compares two routes for one line: pcboardFileByRules, which goes by the general rules alone,
  // and classifyPcboardLine with pcboardFile. They must agree first on whether the line is a file,
  // then on each field.
  const auto expectSame = [&](const std::string& line) {
    for (const Probe& probe : readings) {
      const std::optional<ListedFile> byRules = pcboardFileByRules(line, probe.order, probe.unit);
      const bool isFile = classifyPcboardLine(line, probe.order, probe.unit) == PcboardLine::file;
      // Classification omits these lines whatever their columns hold, so its answer says nothing
      // about the column rules.
      if (line.starts_with('%') || line.starts_with('!')) continue;
      ASSERT_EQ(isFile, byRules.has_value()) << '"' << line << '"';
      // Both routes have agreed that this is no file, so there are no fields to compare, and
      // pcboardFile is not asked to read such a line.
      if (!isFile) continue;
      const ListedFile file = pcboardFile(line, probe.order, probe.unit);
      ASSERT_EQ(file.name, byRules->name) << '"' << line << '"';
      ASSERT_EQ(file.size, byRules->size) << '"' << line << '"';
      ASSERT_EQ(file.bytes, byRules->bytes) << '"' << line << '"';
      ASSERT_EQ(file.date, byRules->date) << '"' << line << '"';
      ASSERT_EQ(file.listed, byRules->listed) << '"' << line << '"';
      ASSERT_EQ(file.description, byRules->description) << '"' << line << '"';
      ASSERT_EQ(file.offline, byRules->offline) << '"' << line << '"';
      ASSERT_EQ(file.markedNew, byRules->markedNew) << '"' << line << '"';
      ASSERT_EQ(file.downloads, byRules->downloads) << '"' << line << '"';
    }
  };
  constexpr std::size_t changedBytes = 34;
  std::size_t plainFiles = 0;
  for (const std::string& base : lines) {
    expectSame(base);
    // Cuts the base at every length from nothing to the whole line, so each column check also
    // meets a line that ends before or inside its column.
    for (std::size_t length = 0; length <= base.size(); ++length) expectSame(base.substr(0, length));
    // The smaller of the two limits keeps the index inside bases shorter than 34 bytes, such as
    // those cut after the date.
    for (std::size_t at = 0; at < std::min(changedBytes, base.size()); ++at) {
      for (char probe : probes) {
        std::string line = base;
        line[at] = probe;
        expectSame(line);
        // An ASSERT inside the lambda leaves only the lambda. Without this check the loops would
        // go on and could report the same fault for hundreds of variants, 34 places times 16
        // probes for a long base.
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
    plainFiles += pcboardFileByRules(base).has_value() ? 1 : 0;
  }
  // The lines above are file lines but for the two blank ones.
  EXPECT_EQ(plainFiles, lines.size() - 2);
  // The plain shape's fields themselves.
  const ListedFile file = pcboardFile(lines[1]);
  EXPECT_EQ(file.name, "A.ZIP");
  EXPECT_EQ(file.size, "12345678");
  EXPECT_EQ(file.bytes, 12345678);
  ASSERT_TRUE(file.listed);
  EXPECT_EQ(isoDateText(*file.listed), "1999-12-31");
  EXPECT_EQ(file.description, "eight digits");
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

// Runs a whole listing the way the reader sees it: readListingLines takes lines from the
// ListingReader and drives the PcboardReader, whose records go through the fan-out to both the log
// and the caller's summary. Events and totals therefore come from a single pass.
std::vector<std::string> recordsOf(const std::string& listingText, float headerLines, ListingSummary& summary) {
  ListingReader listing(std::make_unique<MemorySource>(listingText, 7));
  RecordLog log;
  EventFanOut events;
  events.add(log);
  events.countInto(summary);
  PcboardReader reader(events, ReadingRules{});
  readListingLines(listing, headerLines, reader);
  return log.events;
}

TEST(PcboardLines, ARecordEndsWhenTheNextLineThatIsNotSecondaryComes) {
  const std::string bar = std::string(31, ' ') + "|";
  // The %BANNER.TXT line uses up one of the two header lines but gives no banner event. !RUN.PPE
  // is left out without ending A.ZIP's record, so "third" still belongs to that file.
  const std::string listing = "Welcome\r\n%BANNER.TXT\r\n" +
                              fileLine("A.ZIP", "100", "01-15-96", "first") + "\r\n" + bar + "second\r\n" +
                              "!RUN.PPE\r\n" + bar + "third\r\n" + "-- Games --\r\n" + bar + "orphan\r\n" +
                              fileLine("B.ZIP", "24", "02-01-97", "") + "\r\n" +
                              fileLine("C.ZIP", "", "OFF-LINE", "") + "\n";
  ListingSummary summary;
  // After a heading no file is open, so the secondary line that follows is told as a heading, with
  // only the text after its bar. C.ZIP has no line after it; the end of the listing closes its
  // record.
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

// Every field of each file as one line of text.
std::string fieldsOf(const ListedFile& file) {
  std::string text = std::string(file.name) + "|" + std::string(file.size) + "|" + std::string(file.date) + "|" +
                     std::string(file.description) + "|";
  // An absent value is written as a dash, which keeps it apart from a real zero and from an empty
  // text.
  text.append(file.listed ? isoDateText(*file.listed) : "-").append("|");
  text.append(file.bytes ? std::to_string(*file.bytes) : "-").append("|");
  text.append(file.downloads ? std::to_string(*file.downloads) : "-").append("|");
  text.append(file.offline ? "off" : "on").append(file.markedNew ? "|new" : "|old");
  return text;
}

// Only fileStart is overridden, since headings and record ends do not matter here. The fields are
// turned into text during the call, before the reader goes on to the next line.
struct FieldLog final : ListingEvents {
  std::vector<std::string> files;
  void fileStart(const ListedFile& file) override { files.push_back(fieldsOf(file)); }
};

// One record serves the reader line after line: each file it tells has the
// fields of its own line read alone, none left from the line before, the
// plain shape after the general rules and after marks, in both orders.
TEST(PcboardLines, EachFileHasTheFieldsOfItsOwnLineAlone) {
  //                                    1         2         3
  //                           123456789012345678901234567890123
  const std::vector<std::string> lines = {
      "MARKED.ZIP        100  01-15-96*[12] marked and counted",
      "PLAIN.ZIP         200  01-16-96  plain",
      "GONE.ZIP      OFFLINE  OFF-LINE  off-line",
      "BARE.ZIP          300  01-17-96",
      "A_VERY_LONG_NAME.ZIP 400 01-18-96 long",
      "PLAIN2.ZIP        500  01-19-96*new, not counted",
      "PLAIN3.ZIP        600  01-20-96 [7] counted",
      "PLAIN4.ZIP        700  01-21-96  last",
  };
  std::string listing;
  std::vector<std::string> expected;
  // Builds the expected texts by reading each line on its own, with no line before it that could
  // leave anything behind.
  for (const std::string& line : lines) {
    listing.append(line).append("\r\n");
    ASSERT_EQ(classifyPcboardLine(line), PcboardLine::file) << line;
    expected.push_back(fieldsOf(pcboardFile(line)));
  }
  FieldLog log;
  EventFanOut events;
  events.add(log);
  PcboardReader reader(events, ReadingRules{});
  ListingReader read(std::make_unique<MemorySource>(listing));
  // With no header lines the first line is already a file, so log and expected texts match one to
  // one.
  readListingLines(read, 0, reader);
  EXPECT_EQ(log.files, expected);
  // Spelled out so that the test does not rest only on two readings agreeing. PLAIN.ZIP follows a
  // file marked new with 12 downloads, and its "-" and "old" show that neither was carried over.
  EXPECT_EQ(log.files[1], "PLAIN.ZIP|200|01-16-96|plain|1996-01-16|200|-|on|old");
}

TEST(PcboardLines, ADateThatIsNoneIsAFileButNeverTheNewest) {
  // The reader expands tabs before it classifies: four tabs become 32 blanks and the bar lands in
  // column 33. Given unexpanded to classifyPcboardLine, a tab before the bar makes a heading.
  const std::string listing = fileLine("OLD.ZIP", "10", "01-15-96", "dated") + "\r\n" +
                              "Y2K.ZIP            20  07-23-102 no date\r\n" +
                              "\t\t\t\t| a secondary line indented by tabs\r\n";
  ListingSummary summary;
  const std::vector<std::string> expected = {
      "banner end", "file OLD.ZIP", "file end", "file Y2K.ZIP", "more a secondary line indented by tabs", "file end",
  };
  // "banner end" comes first even when there are no header lines.
  EXPECT_EQ(recordsOf(listing, 0, summary), expected);
  EXPECT_EQ(summary.files, 2);
  // The undated file still adds its size, 10 + 20; it is left out of the newest date alone.
  EXPECT_EQ(summary.totalBytes, 30);
  EXPECT_EQ(isoDateText(*summary.newest), "1996-01-15");
}

TEST(PcboardLines, AHeaderLongerThanTheListingIsError62) {
  ListingSummary summary;
  // Two header lines are asked of a listing that has one, so reading must fail, not return a short
  // banner.
  EXPECT_EQ(errorOf([&] { recordsOf("one line\r\n", 2, summary); }), inputPastEnd);
  // An empty listing is no error when no header is asked for: the banner ends and no record
  // follows.
  EXPECT_EQ(recordsOf("", 0, summary), std::vector<std::string>{"banner end"});
}

}  // namespace
}  // namespace dirlume
