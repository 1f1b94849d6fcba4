#include "render/date_stamp.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

namespace dirlume {
namespace {

constexpr std::array<std::string_view, 12> monthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};

// The number a two-digit key stands for, or 0 when it is not two digits.
int keyNumber(std::string_view key) {
  if (key.size() != 2) return 0;
  for (char digit : key) {
    if (digit < '0' || digit > '9') return 0;
  }
  return (key[0] - '0') * 10 + (key[1] - '0');
}

std::string_view monthName(std::string_view key) {
  int month = keyNumber(key);
  return month >= 1 && month <= 12 ? monthNames[static_cast<std::size_t>(month - 1)] : std::string_view{};
}

std::string dayOrdinal(std::string_view key) {
  int day = keyNumber(key);
  if (day < 1 || day > 31) return {};
  std::string_view ending = "th";
  if (day < 11 || day > 13) {
    switch (day % 10) {
      case 1: ending = "st"; break;
      case 2: ending = "nd"; break;
      case 3: ending = "rd"; break;
      default: break;
    }
  }
  return std::to_string(day) + std::string(ending) + " of";
}

}  // namespace

std::string systemDateText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  return text.data();
}

std::string dateStamp(std::string_view dateText) {
  std::string_view monthKey = dateText.substr(0, 2);
  std::string_view dayKey = dateText.size() > 3 ? dateText.substr(3, 2) : std::string_view{};
  std::string_view year = dateText.substr(dateText.size() - std::min<std::size_t>(dateText.size(), 4));
  std::string stamp = dayOrdinal(dayKey);
  stamp += ' ';
  stamp += monthName(monthKey);
  stamp += ' ';
  stamp += year;
  return stamp;
}

}  // namespace dirlume
