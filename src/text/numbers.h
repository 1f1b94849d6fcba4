// The numeric answers: the lenient reading of a typed number, its narrowing
// to single precision, and the text of a number as the console prints it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dirlume {

// The value of a typed text: decimal with blanks ignored anywhere, or an
// "&H" / "&O" / "&" prefixed whole number; a text with no number reads as 0,
// never as a negative zero. Raises error 6 for a value too large (a decimal
// value reaching the largest double, a prefixed number over 32 bits) and 13
// for a misplaced "%" or "&".
double parseNumber(std::string_view text);

// The nearest single-precision value, ties to even; error 6 when too large.
// A value too small for a single becomes 0 (never a negative zero).
float toSingle(double value);

// The sign position ("-" or a blank) and the digits, plain or in exponent
// form, with at most 7 significant digits. The single must be finite.
std::string formatNumber(float value);
std::string formatNumber(std::int16_t value);

}  // namespace dirlume
