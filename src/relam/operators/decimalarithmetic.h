#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "relam/model/decimal.h"

namespace relam {

// Arithmetic on decimal numbers, written as texts the way a sum writes them: a "-" for a
// negative value, the integer digits without leading zeros ("0" when none), and a "." with the
// fraction only when it is not zero, without trailing zeros.
//
// Addition, subtraction, multiplication, the remainder, abs and round are exact; division
// keeps 15 significant digits, rounded half away from zero, as an average does. Multiplication,
// division and the remainder cost the product of their operands' lengths, so they refuse
// (nothing) an operand of more than kLongestFactor digits: no value of a table can make a row
// take seconds.
inline constexpr std::size_t kLongestFactor = 1000;

std::string addDecimals(const Decimal& a, const Decimal& b);
std::string subtractDecimals(const Decimal& a, const Decimal& b);
std::optional<std::string> multiplyDecimals(const Decimal& a, const Decimal& b);
// Requires b not zero.
std::optional<std::string> divideDecimals(const Decimal& a, const Decimal& b);
// a - b * trunc(a / b): the sign of the dividend, as SQL's "%". Requires b not zero.
std::optional<std::string> remainderOfDecimals(const Decimal& a, const Decimal& b);
std::string absDecimal(const Decimal& a);
// Rounded half away from zero to `digits` (>= 0) places after the point.
std::string roundDecimal(const Decimal& a, std::size_t digits);

// The number whose decimal digits are `digits` (most significant first, leading zeros
// allowed), the last `fractionDigits` of them after the point, written as above.
std::string decimalText(bool negative, const std::string& digits, std::size_t fractionDigits);

// Rounds the digit string `digits` half away from zero to keep its `kept` leading places: the
// places from `kept` on become zeros, and a carry out of the first place adds a digit in front
// (returns true then).
bool roundAt(std::string& digits, std::size_t kept);

}  // namespace relam
