/*
 * Checks three readers of number text: readDecimal accepts whole decimal numbers, compareDecimals
 * orders them by exact value, and readWholeNumber reads only a signed whole number of at most 18
 * digits into an int64. Each number readWholeNumber accepts is read again by readDecimal, and its
 * integer part must give the same digits with no fraction, so the two readers agree wherever both
 * accept.
 */
#include "relam/model/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace relam {
namespace {

// Accepted form: an optional sign, digits and at most one point, with a digit on at least one side
// of it, as "5." and ".5"; blanks, exponents, hex prefixes, a bare point or sign and extra signs
// are refused.
TEST(Decimal, ReadsOnlyWholeDecimalNumbers) {
    static const struct {
        const char* text;
        bool decimal;
    } kCases[] = {
        {"0", true},    {"42", true},  {"-7", true},   {"+7", true},     {"3.25", true},
        {"-0.5", true}, {"5.", true},  {".5", true},   {"007", true},    {"", false},
        {"-", false},   {".", false},  {"-.", false},  {"1.2.3", false}, {"1e5", false},
        {" 1", false},  {"1 ", false}, {"--1", false}, {"1-", false},    {"0x10", false},
        {"12a", false}, {"+", false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(readDecimal(c.text).has_value(), c.decimal) << "'" << c.text << "'";
    }
}

TEST(Decimal, ComparesExactValues) {
    static const struct {
        const char* a;
        const char* b;
        int order;
    } kCases[] = {
        {"9", "10", -1},
        {"10", "9", 1},
        {"-10", "-9", -1},
        {"-2", "1", -1},
        {"1.50", "01.5", 0},
        {"-0", "0", 0},
        {"+0.000", "-.0", 0},
        {"0.1", "0.09", 1},
        {"0.5", "0.51", -1},
        {"-0.5", "-0.51", 1},
        {"5.", "5", 0},
        {".5", "0.5", 0},
        {"-0.001", "0", -1},
        // Beyond what a double holds exactly.
        {"12345678901234567890", "12345678901234567891", -1},
        {"1.00000000000000000001", "1", 1},
    };
    for (const auto& c : kCases) {
        // Each pair is compared both ways, so the result must change sign when swapped; leading or
        // trailing zeros, a signed zero and a missing part before or after the point leave the
        // value unchanged.
        int order = compareDecimals(*readDecimal(c.a), *readDecimal(c.b));
        EXPECT_EQ(order, c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(compareDecimals(*readDecimal(c.b), *readDecimal(c.a)), -c.order)
            << c.b << " vs " << c.a;
    }
}

TEST(ReadWholeNumber, ReadsASignAndUpTo18DigitsAsReadDecimalDoes) {
    struct Case {
        const char* text;
        bool read;
        std::int64_t value;
    };
    // Nineteen digits are refused even when they are leading zeros, so the limit counts written
    // digits, not the value.
    const Case kCases[] = {
        {"0", true, 0},
        {"-0", true, 0},
        {"+7", true, 7},
        {"007", true, 7},
        {"-42", true, -42},
        {"999999999999999999", true, 999999999999999999},
        {"-999999999999999999", true, -999999999999999999},
        {"000000000000000001", true, 1},
        // Longer, or not whole: readDecimal's business.
        {"1000000000000000000", false, 0},
        {"0000000000000000001", false, 0},
        {"1.0", false, 0},
        {".5", false, 0},
        {"5.", false, 0},
        // Not numbers at all.
        {"", false, 0},
        {"-", false, 0},
        {"+-1", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1e3", false, 0},
        {"0x10", false, 0},
    };
    for (const Case& c : kCases) {
        // Starts at -1, which no accepted case expects, so success without storing a value fails
        // the check.
        std::int64_t value = -1;
        EXPECT_EQ(readWholeNumber(c.text, value), c.read) << c.text;
        if (!c.read) continue;
        EXPECT_EQ(value, c.value) << c.text;
        // The same number as the exact reading.
        std::optional<Decimal> d = readDecimal(c.text);
        ASSERT_TRUE(d) << c.text;
        // For "-42" value is -42 and digits is "42". A zero is compared with "0" instead, so the
        // check does not depend on how a zero's integer digits are stored.
        std::string digits = std::to_string(value < 0 ? -value : value);
        EXPECT_EQ(d->isZero() ? "0" : std::string(d->integer), digits) << c.text;
        EXPECT_TRUE(d->fraction.empty()) << c.text;
    }
}

}  // namespace
}  // namespace relam
