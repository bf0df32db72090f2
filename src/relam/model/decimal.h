#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace relam {

// A text that reads wholly as a decimal number: an optional sign ("+" or "-"), then digits with
// at most one "." among them, at least one digit in all ("7", "-0.5", "+12.", ".25"). Nothing
// else is allowed, blanks included. The parts are views into the text they were read from.
struct Decimal {
    bool negative = false;
    std::string_view integer;   // without leading zeros
    std::string_view fraction;  // without trailing zeros

    bool isZero() const { return integer.empty() && fraction.empty(); }
};

// The decimal number that `text` spells, or nothing when it is not wholly one.
std::optional<Decimal> readDecimal(std::string_view text);

// The common case of readDecimal, read without a Decimal: `text` is an optional sign and 1 to
// 18 digits (leading zeros allowed), nothing else; then `value` is its number and the answer
// true. Every text it reads, readDecimal reads as the same number.
bool readWholeNumber(std::string_view text, std::int64_t& value);

// Compares the exact values (no rounding, any number of digits): negative when a < b, zero
// when equal ("1.50" = "01.5", "-0" = "0"), positive when a > b.
int compareDecimals(const Decimal& a, const Decimal& b);

}  // namespace relam
