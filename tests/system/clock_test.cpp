/*
 * Compares the program's local date with what the date command prints, run once before and once
 * after the program's own look.
 */
#include "system/clock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace dirlume {
namespace {

// The local date as date(1) prints it.
std::string dateCommandDay() {
  std::unique_ptr<FILE, int (*)(FILE*)> date(popen("date +%F", "r"), pclose);
  std::array<char, 32> line{};
  // An empty text stands for a command that did not start or printed nothing; the test then stops
  // at its first assertion.
  if (!date || std::fgets(line.data(), line.size(), date.get()) == nullptr) return {};
  std::string text = line.data();
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST(Clock, TodayIsTheLocalDayThatDateGives) {
  const std::string before = dateCommandDay();
  const CalendarDate today = localToday();
  const std::string after = dateCommandDay();
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(isCalendarDay(today.year, today.month, today.day));
  // Midnight may fall between the two looks.
  EXPECT_TRUE(isoDateText(today) == before || isoDateText(today) == after) << isoDateText(today) << " " << before;
}

}  // namespace
}  // namespace dirlume
