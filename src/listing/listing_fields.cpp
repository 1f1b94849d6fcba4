#include "listing/listing_fields.h"

#include <limits>

#include "text/blanks.h"

namespace dirlume {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int twoDigits(std::string_view text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

// Years below this are read as 20YY, the others as 19YY.
constexpr int centuryPivot = 80;

}  // namespace

std::optional<CalendarDate> listingDate(std::string_view text) {
  if (text.size() != 8 || text[2] != '-' || text[5] != '-') return std::nullopt;
  for (std::size_t at : {0, 1, 3, 4, 6, 7}) {
    if (!isDigit(text[at])) return std::nullopt;
  }
  const int shortYear = twoDigits(text.substr(6));
  const CalendarDate date{shortYear + (shortYear < centuryPivot ? 2000 : 1900), twoDigits(text), twoDigits(text.substr(3))};
  if (!isCalendarDay(date.year, date.month, date.day)) return std::nullopt;
  return date;
}

std::optional<std::int64_t> listingSize(std::string_view text) {
  if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) text = trimBlanks(text);
  if (text.empty()) return std::nullopt;
  // Digits alone, too few to overflow: the size nearly every line has.
  constexpr std::size_t surelyFitting = std::numeric_limits<std::int64_t>::digits10;
  if (text.size() <= surelyFitting) {
    // Unsigned, so that the sum of a text that is no number wraps harmlessly.
    std::uint64_t bytes = 0;
    bool digits = true;
    for (char c : text) {
      const auto digit = static_cast<unsigned char>(c - '0');
      digits &= digit <= 9;
      bytes = bytes * 10 + digit;
    }
    if (digits) return static_cast<std::int64_t>(bytes);
  }
  // With thousands separators, every group after the first has three digits.
  const bool grouped = text.find(',') != std::string_view::npos;
  std::int64_t bytes = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == ',') {
      const std::size_t rest = text.size() - at - 1;
      if (at == 0 || rest < 3 || (rest % 4 != 3)) return std::nullopt;
      continue;
    }
    if (!isDigit(c) || bytes > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return std::nullopt;
    if (grouped && (text.size() - at - 1) % 4 == 3) return std::nullopt;
    bytes = bytes * 10 + (c - '0');
  }
  return bytes;
}

}  // namespace dirlume
