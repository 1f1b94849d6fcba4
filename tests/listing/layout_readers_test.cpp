// The layouts besides PCBoard's: what each line of a name-size-date
// listing, a FILES.BBS and a JSON list of files tells, and which layout a
// listing's start is read as. The lines quoted are from real board
// listings: BEEHIVE.LST, 10SEC.RAW and "3.4,4.01" from name-size-date
// listings, BOOTROMS.LBR from a MicroBee board's FILES.BBS.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "listing/files_bbs_reader.h"
#include "listing/layouts.h"
#include "listing/name_size_date_reader.h"
#include "listing/synchronet_json_reader.h"
#include "support/listing_lines.h"
#include "support/memory_streams.h"

namespace dirlume {
namespace {

// Every event as one line of text; a file with all its fields.
struct EventLog final : ListingEvents {
  // In the order of the calls, so that comparing two logs also checks the order of events. The end
  // of the banner leaves no entry.
  std::vector<std::string> events;
  void bannerLine(std::string_view line) override { events.push_back("banner " + std::string(line)); }
  void bannerEnd() override {}
  void fileStart(const ListedFile& file) override {
    // Size and date are printed as the listing wrote them, even when empty, while the values read
    // from them appear only when there are any. A date that is no real day thus shows as
    // "date=13-45-94" with no "on=" after it.
    std::string text = "file " + std::string(file.name) + " size=" + std::string(file.size) +
                       " date=" + std::string(file.date);
    if (file.bytes) text += " bytes=" + std::to_string(*file.bytes);
    if (file.listed) text += " on=" + isoDateText(*file.listed);
    if (file.offline) text += " offline";
    if (file.markedNew) text += " new";
    if (file.downloads) text += " downloads=" + std::to_string(*file.downloads);
    events.push_back(text + " [" + std::string(file.description) + "]");
  }
  void descriptionLine(std::string_view text) override { events.push_back("more [" + std::string(text) + "]"); }
  void fileEnd() override { events.push_back("end"); }
  void heading(std::string_view line) override { events.push_back("heading [" + std::string(line) + "]"); }
};

std::vector<std::string> eventsOf(ListingLayout layout, const std::string& listing, float headerLines = 0,
                                  DateOrder order = DateOrder::mdy, ContinuationRule continuation = {}) {
  EventLog log;
  // The source hands out five bytes at a time, so that names, fields and line ends also fall
  // across two reads.
  ListingReader lines(std::make_unique<MemorySource>(listing, 5));
  // The layout reader lives only for this call and reports into the log, which is declared first
  // and outlives it.
  readListingLines(lines, headerLines, *layoutReader(layout, log, ReadingRules{order, continuation}));
  return log.events;
}

// The expected events begin with "end" when the line closes the opening file. A continuation gives
// "more" first, and the file's "end" comes only when the listing is over. A heading leaves no file
// open, so no "end" follows it.
struct LineCase {
  const char* line;
  std::vector<std::string> events;  // after a file line "A.ZIP 1 01-01-94 a", less its own events
};

// Each line read after a file line, so that continuations have a record.
void checkLines(ListingLayout layout, const std::string& opening, const std::vector<std::string>& openingEvents,
                const std::vector<LineCase>& cases, ContinuationRule continuation = {}) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> events =
        eventsOf(layout, opening + "\r\n" + c.line + "\r\n", 0, DateOrder::mdy, continuation);
    // The iterators below step over the opening's events, which must not run past the log's end. A
    // failure here leaves this helper, not the test that called it.
    ASSERT_GE(events.size(), openingEvents.size());
    // The opening's own events are compared apart and without its "end", since the line under test
    // decides when that comes.
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + openingEvents.size()), openingEvents);
    EXPECT_EQ(std::vector<std::string>(events.begin() + openingEvents.size(), events.end()), c.events);
  }
}

TEST(NameSizeDateLines, EachLineIsAFileAContinuationOrAHeading) {
  // A star after the date marks a new file and a number in brackets is its download count, with
  // "[01]" read as 1; neither stays in the description. A size may be grouped in threes, so 23,680
  // is 23680 bytes, while 23,68 is no size and makes the line a heading. A blank may pad the day:
  // "10- 5-85" is 5 October 1985.
  const std::vector<LineCase> cases = {
      {"BEEHIVE.LST   123195 01-26-94* Listing of all Files",
       {"end", "file BEEHIVE.LST size=123195 date=01-26-94 bytes=123195 on=1994-01-26 new [Listing of all Files]",
        "end"}},
      {"10SEC.RAW        9344 12-31-90 [01] 10 Seconds Of Silence",
       {"end", "file 10SEC.RAW size=9344 date=12-31-90 bytes=9344 on=1990-12-31 downloads=1 [10 Seconds Of Silence]",
        "end"}},
      {"BIG.ZIP 23,680 1-5-1996*[12] grouped",
       {"end", "file BIG.ZIP size=23,680 date=1-5-1996 bytes=23680 on=1996-01-05 new downloads=12 [grouped]", "end"}},
      {"PAD.ZIP 100 10- 5-85 a padded day",
       {"end", "file PAD.ZIP size=100 date=10- 5-85 bytes=100 on=1985-10-05 [a padded day]", "end"}},
      {"BAD.ZIP 1 13-45-94 no such day",
       {"end", "file BAD.ZIP size=1 date=13-45-94 bytes=1 [no such day]", "end"}},
      {"BARE.ZIP 1 01-02-94", {"end", "file BARE.ZIP size=1 date=01-02-94 bytes=1 on=1994-01-02 []", "end"}},
      {"  3.4,4.01", {"more [3.4,4.01]", "end"}},
      {"                              | PCBoard's bar", {"more [PCBoard's bar]", "end"}},
      {"   +plus mark", {"more [plus mark]", "end"}},
      // One blank is no indent; a blank line, a size that is none and a
      // date run into the next word are headings.
      {" one blank", {"end", "heading [ one blank]"}},
      {"   ", {"end", "heading [   ]"}},
      {"", {"end", "heading []"}},
      {"NAME      SIZE    DATE     DESCRIPTION", {"end", "heading [NAME      SIZE    DATE     DESCRIPTION]"}},
      {"ODD.ZIP 23,68 01-02-94 x", {"end", "heading [ODD.ZIP 23,68 01-02-94 x]"}},
      {"ODD.ZIP 1 01-02-94x", {"end", "heading [ODD.ZIP 1 01-02-94x]"}},
      {"ODD.ZIP 1 01-02/94 x", {"end", "heading [ODD.ZIP 1 01-02/94 x]"}},
  };
  checkLines(ListingLayout::nameSizeDate, "A.ZIP 1 01-01-94 a",
             {"file A.ZIP size=1 date=01-01-94 bytes=1 on=1994-01-01 [a]"}, cases);
}

TEST(NameSizeDateLines, TheHeaderIsTheBannerAndDatesFollowTheOrder) {
  // With two header lines, the first two are banner whatever their indent. The third is indented
  // like a continuation, but no file stands before it, so it becomes a heading with its blanks
  // kept. The date 25.12.96 is a day only when the day comes first, which shows that the order
  // reached the reader.
  const std::string listing = "Welcome\r\n  indented banner\r\n  orphan\r\nA.ZIP 1 25.12.96 a\r\n";
  const std::vector<std::string> expected = {"banner Welcome", "banner   indented banner", "heading [  orphan]",
                                             "file A.ZIP size=1 date=25.12.96 bytes=1 on=1996-12-25 [a]", "end"};
  EXPECT_EQ(eventsOf(ListingLayout::nameSizeDate, listing, 2, DateOrder::dmy), expected);
}

TEST(FilesBbsLines, EachLineIsAFileAContinuationOrAHeading) {
  // These lines carry no size or date, so both stay empty in every file event. With the default
  // rule a leading blank, bar or plus continues the description, and the mark and the blanks
  // around it are dropped.
  const std::vector<LineCase> cases = {
      {"BOOTROMS.LBR MicroBee Disk system Boot roms",
       {"end", "file BOOTROMS.LBR size= date= [MicroBee Disk system Boot roms]", "end"}},
      {"A-LONG-FILE-NAME.TAR.GZ   long names are whole",
       {"end", "file A-LONG-FILE-NAME.TAR.GZ size= date= [long names are whole]", "end"}},
      {"NODESC.ZIP", {"end", "file NODESC.ZIP size= date= []", "end"}},
      {"   blank first", {"more [blank first]", "end"}},
      {"|bar first", {"more [bar first]", "end"}},
      {"+plus first", {"more [plus first]", "end"}},
      {"             | bar under the name", {"more [bar under the name]", "end"}},
      {"; a comment", {"end", "heading [; a comment]"}},
      {"", {"end", "heading []"}},
      {"------------------------------", {"end", "heading [------------------------------]"}},
      {"[Games]", {"end", "heading [[Games]]"}},
      // A size and a date after the name: a line of another layout.
      {"B.ZIP 1234 01-02-94 sized", {"end", "heading [B.ZIP 1234 01-02-94 sized]"}},
  };
  checkLines(ListingLayout::filesBbs, "A.ZIP first", {"file A.ZIP size= date= [first]"}, cases);
}

// A board's own mark and column: only its lines continue a description,
// and other indented lines (centred titles, say) are headings.
TEST(FilesBbsLines, ANamedMarkAndColumnTellContinuationsFromIndentedHeadings) {
  struct RuleCases {
    ContinuationRule rule;
    std::vector<LineCase> cases;
  };
  // Columns count from 1, and 0 lets the mark stand anywhere: a bar with column 0 is taken both at
  // the margin and under the name. With column 14 and a blank mark, 13 blanks must come before the
  // text, and a bar found there belongs to the text. A mark one column off, as in the rows "at 31"
  // and "at 4", makes the line a heading.
  const std::vector<RuleCases> rules = {
      {{ContinuationMark::bar, 0},
       {{"             | under the name", {"more [under the name]", "end"}},
        {"|at the margin", {"more [at the margin]", "end"}},
        {"        GAMES AND FUN", {"end", "heading [        GAMES AND FUN]"}},
        {"+ a plus is text", {"end", "heading [+ a plus is text]"}}}},
      {{ContinuationMark::plus, 0},
       {{"+ plus", {"more [plus]", "end"}},
        {"  +indented plus", {"more [indented plus]", "end"}},
        {"  | a bar", {"end", "heading [  | a bar]"}}}},
      {{ContinuationMark::blank, 14},
       {{"             text at 14", {"more [text at 14]", "end"}},
        {"             | a bar is text", {"more [| a bar is text]", "end"}},
        {"  too far left", {"end", "heading [  too far left]"}},
        {"|no blanks", {"end", "heading [|no blanks]"}}}},
      {{ContinuationMark::bar, 32},
       {{"                               | at 32", {"more [at 32]", "end"}},
        {"                              | at 31", {"end", "heading [                              | at 31]"}}}},
      {{ContinuationMark::any, 3},
       {{"  + at 3", {"more [at 3]", "end"}},
        {"  text at 3", {"more [text at 3]", "end"}},
        {"   at 4", {"end", "heading [   at 4]"}}}},
  };
  for (const RuleCases& r : rules) {
    // The same line can be a continuation under one rule and a heading under another, so a failure
    // also names the rule.
    SCOPED_TRACE(std::string(nameOf(r.rule.mark)) + " at " + std::to_string(r.rule.column));
    checkLines(ListingLayout::filesBbs, "A.ZIP first", {"file A.ZIP size= date= [first]"}, r.cases, r.rule);
  }
  EXPECT_EQ(continuationMarkNamed("|"), ContinuationMark::bar);
  EXPECT_EQ(continuationMarkNamed("pipe"), std::nullopt);
}

TEST(SynchronetJsonLines, EachObjectIsAFileAndWhatIsNoListGivesNone) {
  // The first object runs over two lines, so a line is not a record here. Its "time" wins over its
  // "added": 759542400 seconds are 8791 whole days after 1970-01-01, which is 1994-01-26. The
  // second has only "added", and 86400 gives 1970-01-02. Entries that are no object or have no
  // name are passed over, while a negative size or a time that is text only leaves its field
  // empty.
  const std::string list =
      "[\r\n"
      "{\"name\":\"BEEHIVE.LST\",\"size\":123195,\"time\":759542400,\"added\":1,\r\n"
      " \"desc\":\"Listing of all Files\",\"extdesc\":\"On the Beehive\\r\\nsince 1993\\r\\n\",\"tags\":[\"x\"]},\n"
      "{\"name\":\"CAF\\u00c9.TXT\",\"added\":86400,\"desc\":\"\\u2592 caf\\u00e9 \\u4e2d\"},\n"
      "{\"size\":1},\"not a file\",\n"
      "{\"name\":\"ODD.ZIP\",\"size\":-5,\"time\":\"yesterday\",\"extdesc\":\"one\\ntwo\"}\n"
      "]";
  // The long description is split at its line ends, and the one that closes it adds no empty line.
  // Letters come out as code page 437 bytes, É as \x90 and é as \x82, with a question mark for a
  // character the page lacks.
  const std::vector<std::string> expected = {
      "file BEEHIVE.LST size=123195 date=1994-01-26 bytes=123195 on=1994-01-26 [Listing of all Files]",
      "more [On the Beehive]",
      "more [since 1993]",
      "end",
      "file CAF\x90.TXT size= date=1970-01-02 on=1970-01-02 [\xb1 caf\x82 ?]",
      "end",
      "file ODD.ZIP size= date= []",
      "more [one]",
      "more [two]",
      "end",
  };
  EXPECT_EQ(eventsOf(ListingLayout::synchronetJson, list), expected);

  // Not even a heading comes from these, unlike in the layouts read line by line: a list that is
  // not closed gives none of its files, not those read so far.
  for (const char* none : {"", "{\"name\":\"A.ZIP\"}", "[{\"name\":\"A.ZIP\"}", "A.ZIP 1 01-02-94 x", "[1,2] 3"}) {
    SCOPED_TRACE(none);
    EXPECT_EQ(eventsOf(ListingLayout::synchronetJson, none), std::vector<std::string>{});
  }
  // Header lines go to the banner and stay out of the JSON, which would otherwise begin with words
  // and be no list.
  EXPECT_EQ(eventsOf(ListingLayout::synchronetJson, "Exported by the board\n[]\n", 1),
            std::vector<std::string>{"banner Exported by the board"});
}

// The texts come in the charset the listing is read in, so that the pages
// read them back: whole in UTF-8, Cyrillic in code page 866.
TEST(SynchronetJsonLines, TheTextsAreWrittenInTheReadingsCharset) {
  // The escapes here are C++ ones, so the list holds the characters themselves in UTF-8, where the
  // test above has JSON escapes for the reader to decode.
  const std::string list = "[{\"name\":\"\u0418\u0413\u0420\u0410.ZIP\",\"desc\":\"\u2592 caf\u00e9 \u4e2d\"}]";
  const struct {
    Charset charset;
    const char* file;
  } cases[] = {
      {Charset::utf8, "file \u0418\u0413\u0420\u0410.ZIP size= date= [\u2592 caf\u00e9 \u4e2d]"},
      {Charset::cp866, "file \x88\x83\x90\x80.ZIP size= date= [\xb1 caf? ?]"},
  };
  for (const auto& c : cases) {
    EventLog log;
    ReadingRules rules;
    rules.charset = c.charset;
    // The reader is driven by hand because eventsOf sets no charset. The calls keep the order of a
    // listing: the header's end, the body lines, then the end.
    SynchronetJsonReader reader(log, rules);
    reader.headerEnd();
    reader.bodyLine(list);
    reader.end();
    // The parentheses around the vector keep the macro from taking the comma in its braces as one
    // between arguments.
    EXPECT_EQ(log.events, (std::vector<std::string>{c.file, "end"})) << nameOf(c.charset);
  }
}

TEST(SynchronetJsonLines, AListLongerThanTheLimitGivesNoFiles) {
  EventLog log;
  SynchronetJsonReader reader(log, ReadingRules{});
  reader.headerEnd();
  reader.bodyLine("[");
  // An entry is 17 bytes, so the text below stops at 1765 entries and 30005 bytes, still within
  // the 32767 that a ListingReader allows a line.
  const std::string entry = "{\"name\":\"A.ZIP\"},";
  const std::string many = [&] {
    std::string text;
    while (text.size() < 30000) text += entry;
    return text;
  }();
  // Counts one byte more per line for its line end, and goes on until the count has passed the
  // limit.
  for (std::size_t read = 0; read <= largestJsonList; read += many.size() + 1) reader.bodyLine(many);
  // Closes the list properly, so that its length is the only reason left for giving no files. The
  // entries before the limit must not come out either.
  reader.bodyLine("{\"name\":\"LAST.ZIP\"}]");
  reader.end();
  EXPECT_EQ(log.events, std::vector<std::string>{});
}

// Lines in each layout, for the choice of the layout.
const std::string pcboardListing = "Files of the week\r\n" + fileLine("PKZ204G.EXE", "202574", "07-15-93", "PKZIP") +
                                   "\r\n" + secondaryLine(" the compressor") + "\r\n-------- Games --------\r\n" +
                                   fileLine("DOOM.ZIP", "2000000", "12-10-93", "Doom") + "\r\n";
// The same title opens this listing and the PCBoard one, so the choice between them must come from
// the lines after it.
const std::string nameSizeDateListing =
    "Files of the week\r\n"
    "BEEHIVE.LST   123195 01-26-94* Listing of all Files\r\n"
    "10SEC.RAW        9344 12-31-90 [01] 10 Seconds Of Silence\r\n"
    "  3.4,4.01\r\n";
const std::string filesBbsListing =
    "; FILES.BBS of the MicroBee area\r\n"
    "BOOTROMS.LBR MicroBee Disk system Boot roms\r\n"
    "             | for every model\r\n"
    "CPM22.LBR    CP/M 2.2 for the MicroBee\r\n";
const std::string jsonListing =
    "[\n"
    "  {\"name\": \"BEEHIVE.LST\", \"size\": 123195, \"time\": 759542400, \"desc\": \"Listing of all Files\"}\n"
    "]\n";

TEST(LayoutChoice, EachListingIsReadAsItsOwnLayout) {
  struct Case {
    // A reference to one of the constants above, which outlive the test, so no listing is copied.
    const std::string& listing;
    ListingLayout layout;
  };
  const Case cases[] = {
      {pcboardListing, ListingLayout::pcboard},
      {nameSizeDateListing, ListingLayout::nameSizeDate},
      {filesBbsListing, ListingLayout::filesBbs},
      {jsonListing, ListingLayout::synchronetJson},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listing);
    // Declared as a pointer to the base type because chooseReading is given the variable itself
    // and not a moved pointer; the source stays here for reading afterwards.
    std::unique_ptr<ByteSource> source = std::make_unique<MemorySource>(c.listing);
    // No layout is named, which leaves the choice to the listing's own text.
    const Reading reading = chooseReading({std::nullopt, DateOrder::mdy}, source, 0);
    // Compared by name, so that a failure prints the layouts in words.
    EXPECT_EQ(nameOf(reading.layout), nameOf(c.layout));
  }
  EXPECT_EQ(listingLayoutNamed("name-size-date"), ListingLayout::nameSizeDate);

  // A JSON list longer than the sample is found by the objects before the
  // sample's end, and then read whole.
  std::string longList = "[\n";
  // Twice the sample's size keeps the closing bracket well out of the sample, so the choice cannot
  // rest on a complete list.
  for (int n = 0; longList.size() < 2 * layoutSampleSize; ++n) {
    longList += "  {\"name\": \"FILE" + std::to_string(n) + ".ZIP\", \"size\": 1, \"desc\": \"a file of a long list\"},\n";
  }
  longList += "  {\"name\": \"LAST.ZIP\"}\n]\n";
  std::unique_ptr<ByteSource> source = std::make_unique<MemorySource>(longList);
  const Reading reading = chooseReading({std::nullopt, DateOrder::mdy}, source, 0);
  EXPECT_EQ(nameOf(reading.layout), nameOf(ListingLayout::synchronetJson));
  EventLog log;
  // The source must still give the listing from its first byte after the choice. Had the sample
  // been used up, the opening bracket would be gone and no file would come out.
  ListingReader lines(std::move(source));
  readListingLines(lines, 0, *layoutReader(reading.layout, log, reading.rules));
  // Without two events the index below would wrap around, as the size is unsigned.
  ASSERT_GE(log.events.size(), 2u);
  // The last event is the file's "end", so its own line is the one before. Finding LAST.ZIP there
  // shows that the list was read far beyond the sample.
  EXPECT_EQ(log.events[log.events.size() - 2], "file LAST.ZIP size= date= []");
  EXPECT_EQ(listingLayoutNamed("files-bbs"), ListingLayout::filesBbs);
  EXPECT_EQ(listingLayoutNamed("synchronet-json"), ListingLayout::synchronetJson);
}

}  // namespace
}  // namespace dirlume
