/*
 * Turns date texts into calendar dates and adds file records up into a listing's totals. Date
 * texts go straight to listingDate, while whole PCBoard lines pass through pcboardFile, which
 * gives the size and date that one ListingSummary counts. The summary gathers across calls, so its
 * totals are checked after the last line.
 */
#include "listing/listing_summary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "listing/listing_fields.h"
#include "listing/pcboard_reader.h"

namespace dirlume {
namespace {

TEST(CalendarDate, ReadsTheDateColumnAcrossTheYear80Window) {
  struct Case {
    std::string text;
    std::optional<std::string> iso;
  };
  // Two-digit years from 80 count from 1900 and those below from 2000: 12-31-79 gives 2079,
  // 01-01-80 gives 1980.
  const Case cases[] = {
      {"01-15-96", "1996-01-15"}, {"12-31-79", "2079-12-31"}, {"01-01-80", "1980-01-01"},
      {"02-29-00", "2000-02-29"}, {"02-29-96", "1996-02-29"}, {"02-29-97", std::nullopt},
      {"13-01-96", std::nullopt}, {"00-10-96", std::nullopt}, {"04-31-96", std::nullopt},
      {"1-15-96 ", std::nullopt}, {"01/15/96", std::nullopt}, {"OFF-LINE", std::nullopt},
      {"", std::nullopt},         {"01-15-9", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto date = listingDate(c.text);
    // Stopping here on a mismatch keeps *c.iso below from being read when it is empty.
    ASSERT_EQ(date.has_value(), c.iso.has_value());
    if (date) {
      EXPECT_EQ(isoDateText(*date), *c.iso);
    }
  }
}

TEST(ListingSummary, CountsFilesSizesThatAreNumbersAndTheNewestDate) {
  ListingSummary summary;
  for (std::string_view line : {
           std::string("ABC.ZIP        123456  01-15-96 first"),
           std::string("NEW.ZIP           100  03-02-24 newest, after the year 2000"),
           std::string("GONE.ZIP     OFF-LINE  DELETED  no size, no date"),
           std::string("OLD.ZIP            44  12-31-85 old"),
       }) {
    const ListedFile file = pcboardFile(line);
    summary.count(file.bytes, file.listed);
  }
  // GONE.ZIP adds one to the file count and nothing to the bytes or the newest date.
  EXPECT_EQ(summary.files, 4);
  EXPECT_EQ(summary.totalBytes, 123456 + 100 + 44);
  ASSERT_TRUE(summary.newest.has_value());
  EXPECT_EQ(isoDateText(*summary.newest), "2024-03-02");
}

}  // namespace
}  // namespace dirlume
