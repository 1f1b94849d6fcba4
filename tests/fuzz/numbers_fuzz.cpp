// Fuzzing the numeric answers: any bytes as a typed text, and any 32-bit
// pattern as a single, must give a value or error 6/13 and a well-formed
// number text that reads back to the printed value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "text/numbers.h"
#include "errors/run_error.h"
#include "fuzz_require.h"

namespace {

using dirlume::fuzz::require;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An empty text is not digits, so callers need no check of their own for a missing fraction, whole
// part or exponent.
bool allDigits(std::string_view text) {
  for (const char c : text) {
    if (!isDigit(c)) return false;
  }
  return !text.empty();
}

// The kept digits and the point position that a number text shows.
struct Shown {
  // From the first nonzero digit to the last nonzero one: "120" keeps "12".
  std::string digits;
  // The value is 0.digits times ten to this power, so 120 has 3, 1.5 has 1 and .05 has -1.
  int pointPosition = 0;
};

Shown shownByPlainForm(std::string_view body, const std::string& text) {
  Shown shown;
  const std::size_t point = body.find('.');
  if (point == std::string_view::npos) {
    require(allDigits(body), "plain form is digits", text);
    require(body == "0" || body[0] != '0', "no leading zero", text);
    // The zeros at the end only hold places, but the size below still counts them. For "0" the
    // search finds nothing and npos + 1 wraps to 0, leaving no digits, which the caller's count
    // refuses.
    shown.digits = std::string(body.substr(0, body.find_last_not_of('0') + 1));
    shown.pointPosition = static_cast<int>(body.size());
    return shown;
  }
  const std::string_view whole = body.substr(0, point);
  const std::string_view fraction = body.substr(point + 1);
  // This has to come first: it refuses an empty fraction, on which back() would be undefined.
  require(allDigits(fraction), "digits after the point", text);
  require(fraction.back() != '0', "no trailing zero after the point", text);
  if (whole.empty()) {
    // The last digit is known not to be zero, so the search finds one. ".05" has one zero and
    // gives "5" at -1.
    const std::size_t zeros = fraction.find_first_not_of('0');
    shown.digits = std::string(fraction.substr(zeros));
    shown.pointPosition = -static_cast<int>(zeros);
  } else {
    // A value below 1 is written ".5", so "0.5" is refused here.
    require(allDigits(whole) && whole[0] != '0', "digits before the point", text);
    shown.digits = std::string(whole) + std::string(fraction);
    shown.pointPosition = static_cast<int>(whole.size());
  }
  return shown;
}

Shown shownByExponentForm(std::string_view body, const std::string& text) {
  const std::size_t letter = body.find('E');
  const std::string_view mantissa = body.substr(0, letter);
  const std::string_view exponent = body.substr(letter + 1);
  require(isDigit(mantissa[0]) && mantissa[0] != '0', "exponent form starts with a digit 1-9", text);
  Shown shown{std::string(1, mantissa[0]), 0};
  // A lone digit, as in "1E+10", needs no point, but "1.E+10" is refused because nothing follows
  // its point.
  if (mantissa.size() > 1) {
    require(mantissa[1] == '.' && allDigits(mantissa.substr(2)), "d.ddd before the E", text);
    require(mantissa.back() != '0', "no trailing zero before the E", text);
    shown.digits += std::string(mantissa.substr(2));
  }
  require(exponent.size() >= 3 && (exponent[0] == '+' || exponent[0] == '-'), "E and a sign", text);
  const std::string_view magnitude = exponent.substr(1);
  // "05" and "100" pass, while "5" and "005" do not.
  require(allDigits(magnitude) && (magnitude.size() == 2 || (magnitude.size() == 3 && magnitude[0] != '0')),
          "two or three exponent digits", text);
  const int value = std::atoi(std::string(magnitude).c_str());
  // The exponent counts from after the first digit and the point position from before it, hence
  // the 1: "1.5E+10" gives 11.
  shown.pointPosition = (exponent[0] == '-' ? -value : value) + 1;
  return shown;
}

void checkNumberText(float value) {
  const std::string text = dirlume::formatNumber(value);
  require(text.size() >= 2, "sign position and digits", text);
  // Negative zero compares equal too, so it must also be written without a minus.
  if (value == 0) {
    require(text == " 0", "zero is written \" 0\"", text);
    return;
  }
  require(text[0] == (value < 0 ? '-' : ' '), "sign position", text);
  const std::string_view body = std::string_view(text).substr(1);
  const bool exponentForm = body.find('E') != std::string_view::npos;
  const Shown shown = exponentForm ? shownByExponentForm(body, text) : shownByPlainForm(body, text);
  const auto n = static_cast<int>(shown.digits.size());
  const int p = shown.pointPosition;
  require(n >= 1 && n <= 7, "1 to 7 significant digits", text);
  // The != demands exactly one of the two forms. Plain form has at most 7 digits before the point
  // and 7 after: 1E-7 has p = -6, n = 1 and is plain, while 1.5E-7 has n = 2, needs 8 places and
  // takes the exponent.
  require(exponentForm != (p <= 7 && p - n >= -7 && p - n <= 7), "plain form exactly when it fits", text);

  // The text reads back to the value cut to 7 digits: within half a unit
  // of the 7th digit, which is at most 5E-7 of the value.
  const double shownValue = dirlume::parseNumber(text);
  const double exact = value;
  require(std::fabs(shownValue - exact) <= 5.000001e-7 * std::fabs(exact), "reads back to the value", text);
}

void checkTypedText(std::string_view typed) {
  try {
    const double value = dirlume::parseNumber(typed);
    require(std::isfinite(value) && std::fabs(value) < std::numeric_limits<double>::max(), "finite value", typed);
    // Negative zero equals 0, so only its sign bit tells it apart.
    require(!(value == 0 && std::signbit(value)), "no negative zero", typed);
    const float single = dirlume::toSingle(value);
    require(std::isfinite(single) && !(single == 0 && std::signbit(single)), "finite single, no -0", typed);
    // Inside the try, so a RunError raised while formatting or reading back is held to the same
    // two numbers.
    checkNumberText(single);
  } catch (const dirlume::RunError& error) {
    require(error.number() == dirlume::overflow || error.number() == dirlume::typeMismatch,
            "only errors 6 and 13", typed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view typed(reinterpret_cast<const char*>(data), size);
  checkTypedText(typed);
  if (size >= sizeof(float)) {
    float single = 0;
    // Copied because the input bytes need not be aligned for a float.
    std::memcpy(&single, data, sizeof single);
    // Infinities and NaN are passed over; negative zero and subnormal values are checked.
    if (std::isfinite(single)) checkNumberText(single);
  }
  return 0;
}
