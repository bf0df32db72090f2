/*
 * Checks that DecimalSum adds decimal numbers exactly, beyond the range of 64-bit integers and of
 * doubles, and that meanText divides the sum by a count and rounds to fifteen significant digits.
 * sumOf reads each text with readDecimal and adds it to one DecimalSum. The same table of sums is
 * run with the default spacing of carries and again with a carry after every one, two or three
 * additions, so carrying must never change a result.
 */
#include "relam/operators/decimalsum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace relam {
namespace {

// The sum of `numbers`, each of which must read as a decimal number.
DecimalSum sumOf(const std::vector<std::string>& numbers, int addsBetweenCarries = 100000000) {
    // addsBetweenCarries sets how many additions pass between carries; the default of 100000000 is
    // more than any case here adds.
    DecimalSum sum(addsBetweenCarries);
    for (const std::string& n : numbers) {
        std::optional<Decimal> d = readDecimal(n);
        // A text readDecimal refuses fails the test and is left out of the sum.
        EXPECT_TRUE(d) << n;
        if (d) sum.add(*d);
    }
    return sum;
}

struct SumCase {
    const char* label;
    std::vector<std::string> numbers;
    const char* sum;
};

// Expected sums drop trailing zeros, drop a point with no fraction after it and give zero no sign.
// Two past 64 bits: 9223372036854775807 + 1 = 9223372036854775808, and -9223372036854775807 twice
// plus -9 = -18446744073709551623.
const SumCase kSumCases[] = {
    {"nothing", {}, "0"},
    {"whole numbers", {"1", "2", "+3", "-10"}, "-4"},
    {"fractions add exactly", {"0.1", "0.2"}, "0.3"},
    {"no trailing zeros or point", {"1.25", "1.75"}, "3"},
    {"written zeros do not count", {"007.500", "-.5"}, "7"},
    {"zero has no sign", {"-0.5", "0.5"}, "0"},
    {"negative fraction", {"1", "-1.001"}, "-0.001"},
    {"past 64 bits", {"9223372036854775807", "1"}, "9223372036854775808"},
    {"far below 64 bits",
     {"-9223372036854775807", "-9223372036854775807", "-9"},
     "-18446744073709551623"},
    {"long numbers",
     {"123456789012345678901234567890.000000000000000000001", "-0.000000000000000000001"},
     "123456789012345678901234567890"},
    {"a borrow through every digit",
     {"1000000000000000000000000", "-0.000001"},
     "999999999999999999999999.999999"},
    {"fractions of several lengths", {"1.5", "2.25", "-0.125"}, "3.625"},
    // A finer fraction rescales what was added so far, unless that no longer fits.
    {"a finer fraction after 18 digits", {"123456789012345678", "0.1"}, "123456789012345678.1"},
    {"a rescaling that overflows", {"900000000000000000", "0.5", "0.05"}, "900000000000000000.55"},
    {"whole and long parts together",
     {"5", "100000000000000000000", "-100000000000000000000"},
     "5"},
};

TEST(DecimalSum, AddsExactly) {
    for (const SumCase& c : kSumCases) EXPECT_EQ(sumOf(c.numbers).text(), c.sum) << c.label;
}

// Carrying often must not change any sum, negative slots and totals included.
TEST(DecimalSum, CarryingOftenGivesTheSameSums) {
    // Carrying after every one, two or three additions exercises carries in the middle of each
    // case.
    for (int every : {1, 2, 3}) {
        for (const SumCase& c : kSumCases) {
            EXPECT_EQ(sumOf(c.numbers, every).text(), c.sum) << c.label << ", every " << every;
        }
    }
    std::vector<std::string> swings;
    // Each pair adds to -0.00000000000000000002, so fifty pairs give -0.000000000000000001; the
    // running total swings across zero, so carries meet negative totals.
    for (int i = 0; i < 50; ++i) {
        swings.push_back("0.99999999999999999999");
        swings.push_back("-1.00000000000000000001");
    }
    EXPECT_EQ(sumOf(swings, 3).text(), "-0.000000000000000001");
}

TEST(DecimalSum, MeansRoundToFifteenSignificantDigits) {
    struct Case {
        std::vector<std::string> numbers;
        const char* mean;
    };
    // 1/3 gives fifteen 3s and 2/3 rounds its last 6 up to 7. Leading zeros after the point are
    // not significant, so a sum of 0.000000000000000000001 over 3 keeps fifteen 3s after them.
    static const Case kCases[] = {
        {{"1", "2"}, "1.5"},
        {{"1", "2", "3"}, "2"},
        {{"1", "0", "0"}, "0.333333333333333"},
        {{"2", "0", "0"}, "0.666666666666667"},
        {{"-2", "0", "0"}, "-0.666666666666667"},
        {{"0", "0"}, "0"},
        {{"0.000000000000000000001", "0", "0"}, "0.000000000000000000000333333333333333"},
        // Rounding cuts the integer part, whose places stay.
        {{"123456789012345678"}, "123456789012346000"},
        {{"2469135780246913578", "0"}, "1234567890123460000"},
        // The rounding carries into a new leading digit.
        {{"9.9999999999999999"}, "10"},
        {{"-99999999999999999"}, "-100000000000000000"},
        // The sixteenth digit 5 rounds away from zero.
        {{"1.000000000000005"}, "1.00000000000001"},
        {{"-1.000000000000005"}, "-1.00000000000001"},
        {{"1.0000000000000049999"}, "1"},
    };
    for (const Case& c : kCases) {
        DecimalSum sum = sumOf(c.numbers);
        // The count is the number of values added, passed as an int64.
        EXPECT_EQ(sum.meanText(static_cast<std::int64_t>(c.numbers.size())), c.mean)
            << sum.text() << " / " << c.numbers.size();
    }
}

}  // namespace
}  // namespace relam
