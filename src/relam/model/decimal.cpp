/*
 * Reads decimal texts into a sign and two digit views, trimming leading zeros from the integer
 * part and trailing zeros from the fraction, and compares the results exactly. The trim leaves one
 * digit spelling per magnitude, so comparing reduces to run length and then digit order.
 * readWholeNumber reads short whole numbers straight into an int64 without building a Decimal.
 */
#include "relam/model/decimal.h"

namespace relam {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Compares two magnitudes given as digit runs without leading zeros in the integer part and
// without trailing zeros in the fraction.
int compareMagnitudes(const Decimal& a, const Decimal& b) {
    // With no leading zeros, a longer integer run is the larger number: "10" beats "9" before any
    // digit is compared.
    if (a.integer.size() != b.integer.size()) return a.integer.size() < b.integer.size() ? -1 : 1;
    if (int c = a.integer.compare(b.integer)) return c;
    // Without trailing zeros, the digit-wise order of the fractions is their numeric order.
    return a.fraction.compare(b.fraction);
}

}  // namespace

std::optional<Decimal> readDecimal(std::string_view text) {
    Decimal d;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        d.negative = text[i] == '-';
        ++i;
    }
    std::size_t integer_start = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    std::size_t integer_end = i;
    std::size_t fraction_start = i;
    std::size_t fraction_end = i;
    if (i < text.size() && text[i] == '.') {
        fraction_start = ++i;
        while (i < text.size() && isDigit(text[i])) ++i;
        fraction_end = i;
    }
    // Rejects trailing characters and texts with no digit at all, such as "", "-" or ".".
    if (i != text.size() || (integer_end == integer_start && fraction_end == fraction_start))
        return std::nullopt;

    while (integer_start < integer_end && text[integer_start] == '0') ++integer_start;
    while (fraction_end > fraction_start && text[fraction_end - 1] == '0') --fraction_end;
    // Example: "-007.50" gives negative, integer "7" and fraction "5"; "0.0" leaves both empty,
    // which isZero reads as zero.
    d.integer = text.substr(integer_start, integer_end - integer_start);
    d.fraction = text.substr(fraction_start, fraction_end - fraction_start);
    return d;
}

bool readWholeNumber(std::string_view text, std::int64_t& value) {
    std::size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    std::size_t digits = text.size() - i;
    // At most 18 digits keep the value below 10^18, so the accumulation cannot overflow int64.
    if (digits == 0 || digits > 18) return false;
    std::int64_t read = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i])) return false;
        read = read * 10 + (text[i] - '0');
    }
    value = negative ? -read : read;
    return true;
}

int compareDecimals(const Decimal& a, const Decimal& b) {
    // Zero has no sign: "-0" and "+0.0" are the same number.
    bool a_negative = a.negative && !a.isZero();
    bool b_negative = b.negative && !b.isZero();
    if (a_negative != b_negative) return a_negative ? -1 : 1;
    int c = compareMagnitudes(a, b);
    // compare only promises a sign, so it is narrowed to -1 or 1.
    if (c != 0) c = c < 0 ? -1 : 1;
    // When both are negative, the larger magnitude is the smaller number, so the order flips.
    return a_negative ? -c : c;
}

}  // namespace relam
