// How a listing is read besides its layout: dates in each order, the order
// and the layout found from a listing's start, and the word to the sysop
// when a reading read little.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <string>

#include "listing/layouts.h"
#include "listing/listing_dates.h"
#include "listing/listing_fields.h"
#include "listing/reading_report.h"
#include "support/listing_lines.h"
#include "support/memory_streams.h"

namespace dirlume {
namespace {

TEST(ListingDates, EachOrderReadsItsGroupsAndKeepsTheShapeOfDatesThatAreNone) {
  struct Case {
    const char* text;
    DateOrder order;
    bool shaped;
    std::optional<CalendarDate> date;
  };
  const Case cases[] = {
      {"01-15-96", DateOrder::mdy, true, CalendarDate{1996, 1, 15}},
      {" 5-10-85", DateOrder::mdy, true, CalendarDate{1985, 5, 10}},
      {"10- 5-85", DateOrder::mdy, true, CalendarDate{1985, 10, 5}},
      {"12/31/79", DateOrder::mdy, true, CalendarDate{2079, 12, 31}},
      {"15.01.96", DateOrder::dmy, true, CalendarDate{1996, 1, 15}},
      {"1996-01-15", DateOrder::ymd, true, CalendarDate{1996, 1, 15}},
      {"01-15-1996", DateOrder::mdy, true, CalendarDate{1996, 1, 15}},
      {"07-23-102", DateOrder::mdy, true, std::nullopt},  // a year of three digits
      {"13-01-96", DateOrder::mdy, true, std::nullopt},
      {"02-30-96", DateOrder::mdy, true, std::nullopt},
      {"01-15/96", DateOrder::mdy, false, std::nullopt},  // two marks
      {"OFF-LINE", DateOrder::mdy, false, std::nullopt},
      {"123-1-96", DateOrder::mdy, false, std::nullopt},
      {"", DateOrder::mdy, false, std::nullopt},
      // The plain form of two digits each in every order.
      {"31.12.96", DateOrder::dmy, true, CalendarDate{1996, 12, 31}},
      {"12-31-96", DateOrder::dmy, true, std::nullopt},
      {"96/01/15", DateOrder::ymd, true, CalendarDate{1996, 1, 15}},
      {"05-01-15", DateOrder::ymd, true, CalendarDate{2005, 1, 15}},
      {"01-15-9x", DateOrder::mdy, false, std::nullopt},
      {"01-15.96", DateOrder::mdy, false, std::nullopt},
      // The days at the ends of months, and groups of nought.
      {"02-29-96", DateOrder::mdy, true, CalendarDate{1996, 2, 29}},
      {"02-29-97", DateOrder::mdy, true, std::nullopt},
      {"29.02.00", DateOrder::dmy, true, CalendarDate{2000, 2, 29}},
      {"04-31-96", DateOrder::mdy, true, std::nullopt},
      {"00-10-96", DateOrder::mdy, true, std::nullopt},
      {"10-00-96", DateOrder::mdy, true, std::nullopt},
      {"96/12/00", DateOrder::ymd, true, std::nullopt},
  };
  // The reading of the plain form in one step reads every text alike.
  for (const auto read : {readDateText, readPlainDateText}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      const DateText date = read(c.text, c.order);
      EXPECT_EQ(date.shaped, c.shaped);
      EXPECT_EQ(date.date, c.date);
    }
  }
}

TEST(ListingSizes, DigitsWithOrWithoutGroupsAreANumberAndNothingElseIs) {
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"  561942", 561942},
      {"0", 0},
      {"23,680", 23680},
      {"1,234,567", 1234567},
      {"999999999999999999", 999999999999999999},        // eighteen digits
      {"9223372036854775799", 9223372036854775799},      // the largest read
      {"9223372036854775800", std::nullopt},             // one more
      {"23,68", std::nullopt},
      {",680", std::nullopt},
      {"12a4", std::nullopt},
      {"\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", std::nullopt},
      {"OFFLINE", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(listingSize(text), bytes) << text;
}

TEST(ListingDates, TheOrderIsFoundFromTheDatesOfTheListing) {
  EXPECT_EQ(detectDateOrder("A.ZIP 100 01-15-96 x\nB.ZIP 1 02-03-96 y\n"), DateOrder::mdy);
  EXPECT_EQ(detectDateOrder("A.ZIP 100 03.02.96 x\nB.ZIP 1 25.12.96 y\n"), DateOrder::dmy);
  EXPECT_EQ(detectDateOrder("A.ZIP 100 1996-02-03 x\nB.ZIP 1 1996-12-25 y\n"), DateOrder::ymd);
  EXPECT_EQ(detectDateOrder("no dates at all"), DateOrder::mdy);
  EXPECT_EQ(nameOf(DateOrder::dmy), "dmy");
  EXPECT_EQ(dateOrderNamed("ymd"), DateOrder::ymd);
  EXPECT_EQ(dateOrderNamed("auto"), std::nullopt);
}

TEST(ChooseReading, WhatIsFoundFromTheStartLeavesTheWholeListingToRead) {
  std::string listing = "Banner\r\n";
  while (listing.size() < 2 * layoutSampleSize) listing += fileLine("A.ZIP", "100", "25.12.96", "x") + "\r\n";
  std::unique_ptr<ByteSource> source = std::make_unique<MemorySource>(listing, 1000);
  const Reading reading = chooseReading({std::nullopt, std::nullopt}, source, 1);
  EXPECT_TRUE(reading.layoutFound);
  // Both the PCBoard reader and name-size-date read these lines by the
  // order found; the tie goes to the first in the table.
  EXPECT_EQ(reading.layout, ListingLayout::pcboard);
  EXPECT_EQ(reading.rules.dateOrder, DateOrder::dmy);
  EXPECT_EQ(readAll(*source, 4096), listing);

  std::unique_ptr<ByteSource> asked = std::make_unique<MemorySource>(listing);
  const Reading given = chooseReading({ListingLayout::pcboard, DateOrder::mdy}, asked, 1);
  EXPECT_FALSE(given.layoutFound);
  EXPECT_EQ(given.rules.dateOrder, DateOrder::mdy);
  EXPECT_EQ(readAll(*asked), listing);
}

TEST(ChooseReading, ProseIsNoListOfNamesAndDescriptions) {
  // Read as FILES.BBS, every line of prose would be a file named by its
  // first word; such names have no ending, and count for nothing.
  const std::string prose = "Welcome to the board\r\nPlease read the rules first\r\nHave fun\r\n";
  std::unique_ptr<ByteSource> source = std::make_unique<MemorySource>(prose);
  EXPECT_EQ(chooseReading({std::nullopt, DateOrder::mdy}, source, 0).layout, ListingLayout::pcboard);
  const std::string list = "BOOTROMS.LBR MicroBee Disk system Boot roms\r\nREADME.TXT Read me\r\n";
  std::unique_ptr<ByteSource> bbs = std::make_unique<MemorySource>(list);
  EXPECT_EQ(chooseReading({std::nullopt, DateOrder::mdy}, bbs, 0).layout, ListingLayout::filesBbs);
}

TEST(ReadingReport, AReadingThatReadLittleIsToldOf) {
  EXPECT_TRUE(looksLikeFileLine("BEEHIVE.LST   123195 01-26-94* Listing of all Files"));
  EXPECT_TRUE(looksLikeFileLine("10SEC.RAW        9344 12-31-90 [01] 10 Seconds"));
  EXPECT_TRUE(looksLikeFileLine("BIG.ZIP  23,680  1994-03-02  Big"));
  EXPECT_FALSE(looksLikeFileLine("   3.4,4.01 and 12-31-90"));
  EXPECT_FALSE(looksLikeFileLine("NAME    SIZE    DATE"));
  EXPECT_FALSE(looksLikeFileLine("Version 1.3 of 12-31-90"));

  ReadingReport none;
  none.headings = 3;
  EXPECT_EQ(readingProblem(none), "no file lines read as pcboard");
  ReadingReport few{ListingLayout::pcboard, false, 7, 3, 3};
  EXPECT_EQ(readingProblem(few), "3 of 10 lines look like files but were read as headings as pcboard");
  ReadingReport fine{ListingLayout::pcboard, false, 8, 2, 2};
  EXPECT_EQ(readingProblem(fine), std::nullopt);
}

}  // namespace
}  // namespace dirlume
