#include "relam/operators/decimalarithmetic.h"

#include <algorithm>
#include <vector>

#include "relam/operators/decimalsum.h"

namespace relam {

namespace {

constexpr std::size_t kSignificant = 15;

Decimal negated(Decimal d) {
    d.negative = !d.negative;
    return d;
}

// The digits of |d| scaled by 10^scale (scale >= its fraction's length), leading zeros dropped.
std::string scaledDigits(const Decimal& d, std::size_t scale) {
    std::string digits(d.integer);
    digits += d.fraction;
    digits.append(scale - d.fraction.size(), '0');
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string() : digits.substr(first);
}

// Magnitudes without leading zeros ("" is zero).
int compareMagnitudes(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// a -= b, where a >= b; the result keeps no leading zeros.
void subtractMagnitude(std::string& a, const std::string& b) {
    int borrow = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const std::size_t i = a.size() - 1 - k;
        int digit = (a[i] - '0') - borrow - (k < b.size() ? b[b.size() - 1 - k] - '0' : 0);
        borrow = digit < 0 ? 1 : 0;
        a[i] = static_cast<char>('0' + digit + 10 * borrow);
    }
    const std::size_t first = a.find_first_not_of('0');
    a.erase(0, first == std::string::npos ? a.size() : first);
}

// One step of long division: the remainder takes the next digit and gives the quotient digit.
char divisionStep(std::string& remainder, char next, const std::string& divisor) {
    if (!remainder.empty() || next != '0') remainder += next;
    char digit = '0';
    while (compareMagnitudes(remainder, divisor) >= 0) {
        subtractMagnitude(remainder, divisor);
        ++digit;
    }
    return digit;
}

bool tooLong(const Decimal& d) {
    return d.integer.size() + d.fraction.size() > kLongestFactor;
}

}  // namespace

// Rounds `digits` half away from zero to keep `kept` leading places: the places from `kept` on
// become zeros; a carry out of the first place adds a digit in front (returns true then).
bool roundAt(std::string& digits, std::size_t kept) {
    if (kept >= digits.size()) return false;
    bool up = digits[kept] >= '5';
    std::fill(digits.begin() + static_cast<std::ptrdiff_t>(kept), digits.end(), '0');
    for (std::size_t k = kept; up && k-- > 0;) {
        if (digits[k] == '9') {
            digits[k] = '0';
        } else {
            ++digits[k];
            up = false;
        }
    }
    if (up) digits.insert(digits.begin(), '1');
    return up;
}

std::string decimalText(bool negative, const std::string& digits, std::size_t fractionDigits) {
    std::size_t integerEnd = digits.size() - fractionDigits;
    std::size_t begin = 0;
    while (begin < integerEnd && digits[begin] == '0') ++begin;
    std::size_t end = digits.size();
    while (end > integerEnd && digits[end - 1] == '0') --end;
    std::string text;
    if (negative && (begin < integerEnd || end > integerEnd)) text += '-';
    if (begin == integerEnd) {
        text += '0';
    } else {
        text.append(digits, begin, integerEnd - begin);
    }
    if (end > integerEnd) {
        text += '.';
        text.append(digits, integerEnd, end - integerEnd);
    }
    return text;
}

std::string addDecimals(const Decimal& a, const Decimal& b) {
    DecimalSum sum;
    sum.add(a);
    sum.add(b);
    return sum.text();
}

std::string subtractDecimals(const Decimal& a, const Decimal& b) {
    return addDecimals(a, negated(b));
}

std::optional<std::string> multiplyDecimals(const Decimal& a, const Decimal& b) {
    if (tooLong(a) || tooLong(b)) return std::nullopt;
    const std::string x = std::string(a.integer) + std::string(a.fraction);
    const std::string y = std::string(b.integer) + std::string(b.fraction);
    if (x.empty() || y.empty()) return std::string("0");
    // Schoolbook multiplication, least significant place first, carried once at the end.
    std::vector<std::uint32_t> places(x.size() + y.size(), 0);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const std::uint32_t dx = static_cast<std::uint32_t>(x[x.size() - 1 - i] - '0');
        if (dx == 0) continue;
        for (std::size_t j = 0; j < y.size(); ++j)
            places[i + j] += dx * static_cast<std::uint32_t>(y[y.size() - 1 - j] - '0');
        // At most 81 per pair and kLongestFactor pairs per place: far from overflowing.
    }
    std::string digits(places.size(), '0');
    std::uint64_t carry = 0;
    for (std::size_t k = 0; k < places.size(); ++k) {
        const std::uint64_t value = places[k] + carry;
        digits[places.size() - 1 - k] = static_cast<char>('0' + value % 10);
        carry = value / 10;
    }
    return decimalText(a.negative != b.negative, digits, a.fraction.size() + b.fraction.size());
}

std::optional<std::string> divideDecimals(const Decimal& a, const Decimal& b) {
    if (tooLong(a) || tooLong(b)) return std::nullopt;
    const std::string dividend = scaledDigits(a, a.fraction.size());
    const std::string divisor = scaledDigits(b, b.fraction.size());
    if (dividend.empty()) return std::string("0");
    // Long division of the digit runs, on past the dividend's last digit until one digit
    // beyond the fifteenth significant one is known or nothing remains; the value is the
    // quotient shifted by the fractions' lengths and the extra digits.
    std::string quotient;
    std::string remainder;
    std::size_t extra = 0;
    std::size_t significant = 0;
    for (std::size_t k = 0;; ++k) {
        const bool past = k >= dividend.size();
        if (past && (remainder.empty() || significant > kSignificant)) break;
        const char digit = divisionStep(remainder, past ? '0' : dividend[k], divisor);
        if (past) ++extra;
        if (significant > 0 || digit != '0') ++significant;
        quotient += digit;
    }
    const std::size_t first = quotient.find_first_not_of('0');
    if (first != std::string::npos) roundAt(quotient, first + kSignificant);
    // The value is quotient * 10^(b's fraction - a's fraction - extra).
    const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(b.fraction.size()) -
                                 static_cast<std::ptrdiff_t>(a.fraction.size()) -
                                 static_cast<std::ptrdiff_t>(extra);
    std::size_t fractionDigits = 0;
    if (shift >= 0) {
        quotient.append(static_cast<std::size_t>(shift), '0');
    } else {
        fractionDigits = static_cast<std::size_t>(-shift);
        if (quotient.size() < fractionDigits)
            quotient.insert(0, fractionDigits - quotient.size(), '0');
    }
    return decimalText(a.negative != b.negative, quotient, fractionDigits);
}

std::optional<std::string> remainderOfDecimals(const Decimal& a, const Decimal& b) {
    if (tooLong(a) || tooLong(b)) return std::nullopt;
    const std::size_t scale = std::max(a.fraction.size(), b.fraction.size());
    const std::string dividend = scaledDigits(a, scale);
    const std::string divisor = scaledDigits(b, scale);
    std::string remainder;
    for (char next : dividend) divisionStep(remainder, next, divisor);
    std::string digits = remainder.empty() ? std::string("0") : remainder;
    if (digits.size() < scale) digits.insert(0, scale - digits.size(), '0');
    return decimalText(a.negative, digits, scale);
}

std::string absDecimal(const Decimal& a) {
    return decimalText(false, std::string(a.integer) + std::string(a.fraction), a.fraction.size());
}

std::string roundDecimal(const Decimal& a, std::size_t digits) {
    if (a.fraction.size() <= digits)
        return decimalText(a.negative, std::string(a.integer) + std::string(a.fraction),
                           a.fraction.size());
    // A leading zero gives the carry of "9.5" its place.
    std::string all = "0" + std::string(a.integer) + std::string(a.fraction);
    roundAt(all, 1 + a.integer.size() + digits);
    return decimalText(a.negative, all, a.fraction.size());
}

}  // namespace relam
