// Reading typed numbers, narrowing them to single precision and printing
// them; whole numbers put as digits where a page is made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "text/decimal_digits.h"
#include "text/numbers.h"
#include "errors/run_error.h"
#include "support/raised_error.h"

namespace dirlume {
namespace {

struct ParseCase {
  std::string text;
  double expected;
};

struct ErrorCase {
  std::string text;
  int error;
};

std::string repeated(char c, std::size_t count) { return std::string(count, c); }

// Texts joined by appending: GCC 12 warns (-Wrestrict, falsely) about a
// literal put before a temporary string with operator+.
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text.append(part);
  return text;
}

int parseError(const std::string& text) {
  return errorOf([&] { parseNumber(text); });
}

TEST(ParseNumber, ReadsDecimalAndPrefixedTexts) {
  const std::vector<ParseCase> cases = {
      // plain decimals, signs and blanks anywhere
      {"2", 2}, {"+2", 2}, {"  2", 2}, {"2  ", 2}, {"\t\r\n2\n", 2}, {"-2", -2}, {"2.5", 2.5},
      {"1 000", 1000}, {"- 2 . 5", -2.5}, {"1 0", 10}, {"+ 5", 5}, {".5", 0.5}, {"5.", 5},
      {"1e3", 1000}, {"1D3", 1000}, {"1d3", 1000}, {"1 E 3", 1000}, {"2.5e-3", 0.0025},
      {"1e- 2", 0.01}, {"5E", 5}, {"5e+", 5}, {"12e", 12},
      // the number stops at the first character that cannot continue it
      {"3 lines", 3}, {"12abc", 12}, {"1,5", 1}, {"0x10", 0}, {"5-3", 5}, {"1.2.3", 1.2},
      {"5E+-3", 5}, {"+-2", 0},
      // no mantissa digit: zero, whatever sign or exponent
      {"", 0}, {"   ", 0}, {"-", 0}, {".", 0}, {"E5", 0}, {"-E5", 0}, {"abc", 0},
      // type characters that fit
      {"5#", 5}, {"5!", 5}, {"5.5#", 5.5}, {"5%", 5}, {"5 %", 5}, {"-32768%", -32768},
      {"32767%", 32767}, {"0%", 0}, {"40000&", 40000}, {"-2147483648&", -2147483648.0},
      {"2147483647&", 2147483647.0}, {"-&", 0},
      // leading zeros are not significant
      {repeated('0', 40) + "1", 1}, {joined({".", repeated('0', 26), "1"}), 1e-27},
      // beyond 18 significant digits the rest is cut, not rounded: the full
      // text would round up to 2^60 + 256
      {"1152921504606847109", 1152921504606846976.0},
      // only 255 characters from the first non-blank take part
      {joined({"1", repeated('0', 299)}), 1e254}, {repeated(' ', 300) + "7", 7},
      {joined({"1", repeated(' ', 253), "23"}), 12}, {joined({"5.5", repeated(' ', 252), "%"}), 5.5},
      // the exponent is combined with the digits' position in integers
      {joined({"0.", repeated('0', 100), "1E400"}), 1e299}, {joined({"1", repeated('0', 200), "E-32767"}), 0},
      {"1E-99999999999999999999999", 0},
      // near the ends of the double range
      {"1.7976931348623155E308", std::nextafter(std::numeric_limits<double>::max(), 0.0)},
      {"4.9406564584124654E-324", std::numeric_limits<double>::denorm_min()},
      {"3E-324", std::numeric_limits<double>::denorm_min()}, {"2E-324", 0}, {"1E-400", 0},
      {"1E39", 1e39},
      // prefixed whole numbers
      {"&H1F", 31}, {"&h1f", 31}, {"  &H1F", 31}, {"&H+1F", 31}, {"&17", 15}, {"&O17", 15},
      {"&o17", 15}, {"&-17", -15}, {"&HFFFF", -1}, {"&HFFFF&", 65535}, {"&H8000", -32768},
      {"&H7FFF", 32767}, {"&H10000", 65536}, {"&H-FFFF", -65535}, {"&H-1", -1}, {"&H-0", 0},
      {"&HFFFFFFFF", -1}, {"&H80000000", -2147483648.0}, {"&H7FFFFFFF", 2147483647.0},
      {"&37777777777", -1}, {joined({"&H", repeated('0', 300), "FF"}), 255}, {"&H-FFFFFFFF", 1},
      {"&", 0}, {"& H1F", 0}, {"&H", 0}, {"&&", 0}, {"&H1F 5", 31}, {"&H1G", 1}, {"&19", 1},
      {"&O8", 0}, {"&HFFFF%", -1}, {"&H1F#", 31}, {"&H1F!", 31},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + c.text.substr(0, 60) + "\"");
    const double value = parseNumber(c.text);
    EXPECT_EQ(value, c.expected);
    EXPECT_FALSE(value == 0 && std::signbit(value)) << "negative zero";
  }
}

TEST(ParseNumber, NeverGivesNegativeZero) {
  for (const std::string text : {"-0", "-0.0E5", "-", "-1E-400", "&H-0", "- .", "-0%"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(std::signbit(parseNumber(text)));
  }
}

TEST(ParseNumber, RaisesTypeMismatchAndOverflow) {
  const std::vector<ErrorCase> cases = {
      // "%" and "&" after a number that does not fit them
      {"5.5%", typeMismatch}, {"%", typeMismatch}, {"  %", typeMismatch}, {"-%", typeMismatch},
      {".%", typeMismatch}, {"5.%", typeMismatch}, {"5E3%", typeMismatch}, {"5E%", typeMismatch},
      {"E5%", typeMismatch}, {"32768%", typeMismatch}, {"-32769%", typeMismatch},
      {"2147483648&", typeMismatch}, {"-2147483649&", typeMismatch}, {"1.0&", typeMismatch},
      {"1E2&", typeMismatch}, {joined({"5.5", repeated(' ', 251), "%"}), typeMismatch},
      {"&H10000%", typeMismatch}, {"&%", typeMismatch},
      // values too large
      {"1E309", overflow}, {"-1E309", overflow}, {"1.8E308", overflow},
      {"1.7976931348623157E308", overflow}, {joined({"0.", repeated('0', 200), "1E32767"}), overflow},
      {"1E99999999999999999999", overflow}, {"1E400%", overflow},
      {"&H100000000", overflow}, {"&H-100000000", overflow}, {"&40000000000", overflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + c.text.substr(0, 60) + "\"");
    EXPECT_EQ(parseError(c.text), c.error);
  }
}

TEST(ToSingle, RoundsToNearestWithTiesToEven) {
  const float max = std::numeric_limits<float>::max();
  const double tie = 0x1.ffffffp127;  // halfway between the largest single and 2^128
  const struct {
    double value;
    float expected;
  } cases[] = {
      {0.1, 0.1f},
      {1 + 0x1p-24, 1.0f},                     // tie, down to the even neighbour
      {1 + 3 * 0x1p-24, 1 + 0x1p-22f},         // tie, up to the even neighbour
      {1 + 0x1p-24 + 0x1p-40, 1 + 0x1p-23f},   // just above the tie
      {max, max},
      {std::nextafter(tie, 0.0), max},
      {-std::nextafter(tie, 0.0), -max},
      {0x1p-149, std::numeric_limits<float>::denorm_min()},
      {0x1p-150, 0.0f},                         // tie between 0 and the tiniest single
      {0x1.0000000000001p-150, std::numeric_limits<float>::denorm_min()},
      {1e-50, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(toSingle(c.value), c.expected);
  }
  EXPECT_FALSE(std::signbit(toSingle(-1e-50)));
  EXPECT_EQ(toSingle(parseNumber("1E-50")), 0.0f);
}

TEST(ToSingle, RaisesOverflowFromHalfwayAboveTheLargestSingle) {
  for (const double value : {0x1.ffffffp127, -0x1.ffffffp127, 1e39, -1e39, parseNumber("1E39"),
                             std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(errorOf([&] { toSingle(value); }), overflow);
  }
}

TEST(FormatNumber, WritesSinglesWithSevenSignificantDigits) {
  const float denormMin = std::numeric_limits<float>::denorm_min();
  const struct {
    float value;
    const char* expected;
  } cases[] = {
      {0.0f, " 0"}, {-0.0f, " 0"}, {-0.5f, "-.5"}, {0.5f, " .5"}, {0.05f, " .05"},
      {3.4e38f, " 3.4E+38"}, {toSingle(parseNumber("0.1")), " .1"}, {0.3f, " .3"},
      {2.0f / 3.0f, " .6666667"}, {1.0f / 3.0f, " .3333333"}, {-7.0f, "-7"}, {100.0f, " 100"},
      {2.5f, " 2.5"}, {1234.5f, " 1234.5"}, {123.456f, " 123.456"},
      // seven digits before the point stay plain, eight do not
      {1234567.0f, " 1234567"}, {1000000.0f, " 1000000"}, {12345678.0f, " 1.234568E+07"},
      {12345670.0f, " 1.234567E+07"}, {1e7f, " 1E+07"}, {9999999.5f, " 1E+07"},
      // the 8th digit raises the 7th, half up, and a run of nines carries
      {1234567.5f, " 1234568"}, {1234566.5f, " 1234567"}, {9.9999996827e-23f, " 1E-22"},
      {1e38f, " 1E+38"},
      // small values: plain while at most 7 places follow the point's zeros
      {1e-7f, " .0000001"}, {1e-8f, " 1E-08"}, {1.2e-7f, " 1.2E-07"}, {0.1234567f, " .1234567"},
      {0.01234567f, " 1.234567E-02"},
      // the ends of the single range
      {std::numeric_limits<float>::max(), " 3.402823E+38"}, {std::numeric_limits<float>::min(), " 1.175494E-38"},
      {denormMin, " 1.401298E-45"}, {-denormMin, "-1.401298E-45"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(formatNumber(c.value), c.expected);
  }
}

TEST(FormatNumber, WritesSixteenBitIntegers) {
  const struct {
    std::int16_t value;
    const char* expected;
  } cases[] = {{0, " 0"}, {53, " 53"}, {-7, "-7"}, {255, " 255"}, {32767, " 32767"}, {-32768, "-32768"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(formatNumber(c.value), c.expected);
  }
}

// Each side of every power of ten, and both ends of the range, as
// std::to_string writes them.
TEST(DecimalDigits, EveryCountOfDigitsAtItsEdges) {
  std::vector<std::int64_t> values = {0, 1, 9, std::numeric_limits<std::int64_t>::max(),
                                      std::numeric_limits<std::int64_t>::min(), -1, -10};
  for (std::int64_t power = 10; power <= std::numeric_limits<std::int64_t>::max() / 10; power *= 10) {
    for (const std::int64_t value : {power - 1, power, power + 1}) {
      values.push_back(value);
      values.push_back(-value);
    }
  }
  for (const std::int64_t value : values) {
    char digits[24] = {};
    const char* const end = putDecimal(digits, value);
    EXPECT_EQ(std::string(static_cast<const char*>(digits), end), std::to_string(value));
  }
  EXPECT_EQ(decimalDigitCount(std::numeric_limits<std::uint64_t>::max()), 20U);
  EXPECT_EQ(decimalDigitCount(10000000000000000000U), 20U);
  EXPECT_EQ(decimalDigitCount(9999999999999999999U), 19U);
}

}  // namespace
}  // namespace dirlume
