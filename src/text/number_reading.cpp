// Reading a typed number: the lenient decimal reader, the "&H" / "&O" / "&"
// whole-number reader, the type character after either, and the narrowing of
// the value to single precision.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "text/numbers.h"
#include "errors/run_error.h"

namespace dirlume {
namespace {

// Only this many characters, from the first one that is not a blank, take
// part in a decimal number.
constexpr std::size_t decimalWindow = 255;
// Significant mantissa digits that enter the value; later ones are ignored.
constexpr std::size_t significantDigits = 18;
// The largest exponent magnitude that is written; larger ones are capped.
constexpr int exponentCap = 32767;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The value of `c` as a digit of `base` (8 or 16), or -1 when it is none.
int digitValue(char c, int base) {
  int value = -1;
  if (isDecimalDigit(c)) {
    value = c - '0';
  } else if (upper(c) >= 'A' && upper(c) <= 'F') {
    value = upper(c) - 'A' + 10;
  }
  return value < base ? value : -1;
}

// What a number left behind for the type character check.
struct NumberShape {
  bool hasDigits = false;    // at least one mantissa digit was read
  bool integerForm = true;   // written without a decimal point and exponent
  double value = 0;
};

// The "%" and "&" type characters demand a whole number of their width.
void checkTypeCharacter(char typeCharacter, const NumberShape& number) {
  if (typeCharacter == '%') {
    if (!number.hasDigits || !number.integerForm || number.value < -32768 || number.value > 32767) {
      raiseError(typeMismatch);
    }
  } else if (typeCharacter == '&') {
    if (!number.integerForm || number.value < -2147483648.0 || number.value > 2147483647.0) {
      raiseError(typeMismatch);
    }
  }
}

// A walk over a text that can look at the current character safely.
struct Cursor {
  std::string_view text;
  std::size_t pos = 0;

  bool atEnd() const { return pos >= text.size(); }
  char peek() const { return atEnd() ? '\0' : text[pos]; }
  void skipBlanks() {
    while (!atEnd() && isBlank(text[pos])) ++pos;
  }
  // Blanks, then the current character; the blanks stay skipped.
  char peekPastBlanks() {
    skipBlanks();
    return peek();
  }
};

// The value 0.d1d2...dn times ten to `scale`, rounded to double precision.
// `digits` holds 1 to 18 significant digits, the first one not zero.
double decimalValue(const std::string& digits, long scale) {
  // The value lies in [10^(scale-1), 10^scale).
  if (scale > std::numeric_limits<double>::max_exponent10 + 1) raiseError(overflow);
  if (scale < std::numeric_limits<double>::min_exponent10 - 16) return 0;  // below half the tiniest double

  std::string text = digits;
  text += 'e';
  text += std::to_string(scale - static_cast<long>(digits.size()));
  double value = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc::result_out_of_range) {
    if (scale > 0) raiseError(overflow);
    return 0;
  }
  if (value >= std::numeric_limits<double>::max()) raiseError(overflow);
  return value;
}

double readDecimal(std::string_view window) {
  Cursor in{window};
  bool negative = false;
  switch (in.peekPastBlanks()) {
    case '-':
      negative = true;
      [[fallthrough]];
    case '+':
      ++in.pos;
      break;
    default:
      break;
  }

  NumberShape number;
  std::string digits;  // the significant digits that enter the value
  long scale = 0;      // the value is 0.digits times ten to this
  bool seenPoint = false;
  for (char c = in.peekPastBlanks();; c = in.peekPastBlanks()) {
    if (isDecimalDigit(c)) {
      number.hasDigits = true;
      if (digits.empty() && c == '0') {
        if (seenPoint) --scale;
      } else {
        if (digits.size() < significantDigits) digits += c;
        if (!seenPoint) ++scale;
      }
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
      number.integerForm = false;
    } else {
      break;
    }
    ++in.pos;
  }

  const char letter = upper(in.peek());
  if (letter == 'E' || letter == 'D') {
    number.integerForm = false;
    ++in.pos;
    bool negativeExponent = false;
    const char sign = in.peekPastBlanks();
    if (sign == '+' || sign == '-') {
      negativeExponent = sign == '-';
      ++in.pos;
    }
    long exponent = 0;
    while (isDecimalDigit(in.peekPastBlanks())) {
      exponent = std::min<long>(exponent * 10 + (in.peek() - '0'), exponentCap);
      ++in.pos;
    }
    scale += negativeExponent ? -exponent : exponent;
  }

  if (!digits.empty()) {
    const double magnitude = decimalValue(digits, scale);
    // An underflow to zero keeps no sign.
    number.value = (negative && magnitude != 0) ? -magnitude : magnitude;
  }
  checkTypeCharacter(in.peekPastBlanks(), number);
  return number.value;
}

// `text` starts just after the "&"; nothing is skipped from here on.
double readPrefixed(std::string_view text) {
  Cursor in{text};
  int base = 8;
  if (upper(in.peek()) == 'H') {
    base = 16;
    ++in.pos;
  } else if (upper(in.peek()) == 'O') {
    ++in.pos;
  }
  bool negative = false;
  if (in.peek() == '+' || in.peek() == '-') {
    negative = in.peek() == '-';
    ++in.pos;
  }

  NumberShape number;
  std::uint64_t magnitude = 0;
  for (int digit = digitValue(in.peek(), base); digit >= 0; digit = digitValue(in.peek(), base)) {
    number.hasDigits = true;
    magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    if (magnitude > 0xFFFFFFFFu) raiseError(overflow);
    ++in.pos;
  }

  // The digits form an unsigned 32-bit word, and "-" negates that word.
  std::uint32_t word = static_cast<std::uint32_t>(magnitude);
  if (negative) word = 0u - word;
  const char typeCharacter = in.peek();
  if (word <= 0xFFFFu && typeCharacter != '&') {
    number.value = static_cast<std::int16_t>(word);
  } else {
    number.value = static_cast<std::int32_t>(word);
  }
  checkTypeCharacter(typeCharacter, number);
  return number.value;
}

}  // namespace

double parseNumber(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && isBlank(text[first])) ++first;
  if (first < text.size() && text[first] == '&') return readPrefixed(text.substr(first + 1));
  return readDecimal(text.substr(first, decimalWindow));
}

float toSingle(double value) {
  // Halfway between the largest single and the next power of two: from here
  // on a value rounds to infinity (the tie goes to the even infinity).
  constexpr double singleOverflow = 0x1.ffffffp127;
  if (!(std::fabs(value) < singleOverflow)) raiseError(overflow);  // NaN included
  const auto single = static_cast<float>(value);
  return single == 0 ? 0.0f : single;
}

}  // namespace dirlume
