/*
 * Converts epoch seconds to a local calendar date, for today and for given times alike, and raises
 * an error when a C library call fails.
 */
#include "system/clock.h"

#include <ctime>

#include "errors/run_error.h"

namespace dirlume {

CalendarDate localToday() {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) raiseError(illegalFunctionCall);
  return localDateOf(now);
}

CalendarDate localDateOf(std::int64_t secondsSinceEpoch) {
  const auto time = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) raiseError(illegalFunctionCall);
  // tm counts years from 1900 and months from 0: 124 and 1 mean February 2024.
  constexpr int yearsBeforeTm = 1900;
  constexpr int firstMonthOfTm = 1;
  return CalendarDate{local.tm_year + yearsBeforeTm, local.tm_mon + firstMonthOfTm, local.tm_mday};
}

}  // namespace dirlume
