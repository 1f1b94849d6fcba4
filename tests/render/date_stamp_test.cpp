/*
 * Checks the written-out date against a table that covers all twelve months and the endings of the
 * day numbers.
 */
#include "render/date_stamp.h"

#include <gtest/gtest.h>

#include <vector>

namespace dirlume {
namespace {

TEST(DateStampTest, RendersDayOrdinalMonthAndYear) {
  struct Case {
    CalendarDate date;
    const char* stamp;
  };
  // The days 11, 12 and 13 take "th", although 21, 22 and 23 take "st", "nd" and "rd", so the last
  // digit alone does not decide. A year below 1000 is padded to four digits: 987 becomes "0987".
  const std::vector<Case> cases = {
      {{1996, 3, 5}, "5th of March 1996"},       {{2000, 1, 1}, "1st of January 2000"},
      {{1996, 2, 22}, "22nd of February 1996"},  {{1997, 4, 2}, "2nd of April 1997"},
      {{1998, 5, 3}, "3rd of May 1998"},         {{1999, 6, 4}, "4th of June 1999"},
      {{2001, 7, 9}, "9th of July 2001"},        {{2002, 8, 10}, "10th of August 2002"},
      {{2003, 9, 11}, "11th of September 2003"}, {{2004, 10, 12}, "12th of October 2004"},
      {{2005, 11, 13}, "13th of November 2005"}, {{2006, 12, 21}, "21st of December 2006"},
      {{2007, 12, 23}, "23rd of December 2007"}, {{2008, 1, 24}, "24th of January 2008"},
      {{2008, 2, 29}, "29th of February 2008"},  {{2009, 3, 30}, "30th of March 2009"},
      {{1999, 12, 31}, "31st of December 1999"}, {{987, 1, 20}, "20th of January 0987"},
  };
  for (const Case& c : cases) EXPECT_EQ(dateStamp(c.date), c.stamp) << isoDateText(c.date);
}

}  // namespace
}  // namespace dirlume
