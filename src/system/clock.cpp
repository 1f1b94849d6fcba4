#include "system/clock.h"

#include <ctime>

#include "errors/run_error.h"

namespace dirlume {

CalendarDate localToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) raiseError(illegalFunctionCall);
  constexpr int yearsBeforeTm = 1900;
  constexpr int firstMonthOfTm = 1;
  return CalendarDate{local.tm_year + yearsBeforeTm, local.tm_mon + firstMonthOfTm, local.tm_mday};
}

}  // namespace dirlume
