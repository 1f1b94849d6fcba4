#include "render/date_stamp.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace dirlume {
namespace {

TEST(DateStampTest, RendersDayOrdinalMonthAndYear) {
  struct Case {
    const char* dateText;
    const char* stamp;
  };
  const std::vector<Case> cases = {
      {"03-05-1996", "5th of March 1996"},     {"01-01-2000", "1st of January 2000"},
      {"02-22-1996", "22nd of February 1996"}, {"04-02-1997", "2nd of April 1997"},
      {"05-03-1998", "3rd of May 1998"},       {"06-04-1999", "4th of June 1999"},
      {"07-09-2001", "9th of July 2001"},      {"08-10-2002", "10th of August 2002"},
      {"09-11-2003", "11th of September 2003"}, {"10-12-2004", "12th of October 2004"},
      {"11-13-2005", "13th of November 2005"}, {"12-21-2006", "21st of December 2006"},
      {"12-23-2007", "23rd of December 2007"}, {"01-24-2008", "24th of January 2008"},
      {"02-29-2008", "29th of February 2008"}, {"03-30-2009", "30th of March 2009"},
      {"12-31-1999", "31st of December 1999"}, {"01-20-0987", "20th of January 0987"},
      // Keys that name no month or day leave their place empty.
      {"13-05-1996", "5th of  1996"},          {"03-32-1996", " March 1996"},
      {"3-5-1996", "  1996"},
  };
  for (const Case& c : cases) EXPECT_EQ(dateStamp(c.dateText), c.stamp) << c.dateText;
}

TEST(DateStampTest, SystemDateHasTheDateTextForm) {
  const std::string text = systemDateText();
  ASSERT_EQ(text.size(), 10u) << text;
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[i]))) << text;
  EXPECT_EQ(text[2], '-') << text;
  EXPECT_EQ(text[5], '-') << text;
  const std::string stamp = dateStamp(text);
  EXPECT_NE(stamp.front(), ' ') << "the day is a day of a month: " << stamp;
  EXPECT_EQ(stamp.find("  "), std::string::npos) << "the month is a month: " << stamp;
}

}  // namespace
}  // namespace dirlume
