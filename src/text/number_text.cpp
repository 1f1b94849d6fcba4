// The number text of a single-precision value or a 16-bit integer, as the
// console prints it: a sign position and at most 7 significant digits.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/numbers.h"

namespace dirlume {
namespace {

constexpr int keptDigits = 7;

// The kept digits d1..dn (no trailing zeros) and the point position: the
// number of digits before the decimal point, 0 or negative below 1.
struct DecimalDigits {
  std::string digits;
  int pointPosition = 0;
};

// The magnitude of a nonzero finite value cut to 7 significant digits, the
// 7th raised when the 8th is 5 or more.
DecimalDigits keptDecimalDigits(float value) {
  // Every single has an exact decimal expansion of at most 112 significant
  // digits, so 120 digits after the first one are exact, not rounded.
  char exact[160];
  const auto written = std::to_chars(exact, exact + sizeof exact, std::fabs(static_cast<double>(value)),
                                     std::chars_format::scientific, 120);
  // exact = "d.ddd...de[+-]xx"
  const char* exponentText = exact + 2 + 120 + 1;
  if (*exponentText == '+') ++exponentText;
  int exponent = 0;
  std::from_chars(exponentText, written.ptr, exponent);

  long kept = exact[0] - '0';
  for (int i = 2; i <= keptDigits; ++i) kept = kept * 10 + (exact[i] - '0');
  DecimalDigits result{{}, exponent + 1};
  if (exact[keptDigits + 1] >= '5') {
    ++kept;
    if (kept == 10'000'000) {  // a run of nines carried into an 8th digit
      kept = 1'000'000;
      ++result.pointPosition;
    }
  }
  result.digits = std::to_string(kept);
  result.digits.erase(result.digits.find_last_not_of('0') + 1);
  return result;
}

std::string plainForm(const DecimalDigits& number) {
  const auto n = static_cast<int>(number.digits.size());
  const int p = number.pointPosition;
  std::string text;
  if (p >= n) {
    text = number.digits;
    text.append(static_cast<std::size_t>(p - n), '0');
  } else if (p > 0) {
    text.assign(number.digits, 0, static_cast<std::size_t>(p));
    text += '.';
    text.append(number.digits, static_cast<std::size_t>(p));
  } else {
    text = '.';
    text.append(static_cast<std::size_t>(-p), '0');
    text += number.digits;
  }
  return text;
}

std::string exponentForm(const DecimalDigits& number) {
  std::string text(1, number.digits[0]);
  if (number.digits.size() > 1) {
    text += '.';
    text.append(number.digits, 1);
  }
  const int exponent = number.pointPosition - 1;
  text += exponent < 0 ? "E-" : "E+";
  const std::string magnitude = std::to_string(std::abs(exponent));
  if (magnitude.size() < 2) text += '0';
  return text + magnitude;
}

}  // namespace

std::string formatNumber(float value) {
  if (value == 0) return " 0";
  const DecimalDigits number = keptDecimalDigits(value);
  const auto n = static_cast<int>(number.digits.size());
  const int p = number.pointPosition;
  const bool plain = p <= keptDigits && p - n >= -keptDigits && p - n <= keptDigits;
  std::string text(1, value < 0 ? '-' : ' ');
  text += plain ? plainForm(number) : exponentForm(number);
  return text;
}

std::string formatNumber(std::int16_t value) {
  const int wide = value;
  std::string text(1, wide < 0 ? '-' : ' ');
  text += std::to_string(std::abs(wide));
  return text;
}

}  // namespace dirlume
