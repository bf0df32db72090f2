#include "relam/operators/decimalsum.h"

#include <algorithm>

#include "relam/operators/decimalarithmetic.h"

namespace relam {

namespace {

// Floor division by 10: `value` becomes its last digit (0..9), the rest is returned.
std::int64_t splitDigit(std::int64_t& value) {
    std::int64_t rest = value / 10;
    std::int64_t digit = value % 10;
    if (digit < 0) {
        digit += 10;
        --rest;
    }
    value = digit;
    return rest;
}

// Carries the slots (least significant first) into digits 0..9, extending them as the carry
// needs; returns false, leaving them undone, when their total is negative.
bool settleDigits(std::vector<std::int64_t>& slots) {
    std::vector<std::int64_t> settled = slots;
    std::int64_t carry = 0;
    for (std::int64_t& slot : settled) {
        slot += carry;
        carry = splitDigit(slot);
    }
    if (carry < 0) return false;
    while (carry > 0) {
        settled.push_back(carry % 10);
        carry /= 10;
    }
    slots = std::move(settled);
    return true;
}

}  // namespace

void DecimalSum::add(const Decimal& d) {
    // A number of at most 18 digits, its fraction taken to the sum's scale (or the sum's to
    // its own, when finer), always fits; the rescaling or the addition may still overflow, and
    // then the number takes the slots.
    int newScale = std::max(scale, static_cast<int>(std::min<std::size_t>(d.fraction.size(), 19)));
    if (d.integer.size() + static_cast<std::size_t>(newScale) <= 18) {
        std::int64_t value = 0;
        for (char c : d.integer) value = value * 10 + (c - '0');
        for (std::size_t k = 0; k < static_cast<std::size_t>(newScale); ++k)
            value = value * 10 + (k < d.fraction.size() ? d.fraction[k] - '0' : 0);
        if (d.negative) value = -value;
        std::int64_t rescaled = whole;
        bool fits = true;
        for (int k = scale; k < newScale && fits; ++k)
            fits = !__builtin_mul_overflow(rescaled, 10, &rescaled);
        std::int64_t total;
        if (fits && !__builtin_add_overflow(rescaled, value, &total)) {
            whole = total;
            scale = newScale;
            return;
        }
    }
    addToSlots(d);
}

bool DecimalSum::addWhole(std::int64_t value) {
    for (int k = 0; k < scale; ++k) {
        if (__builtin_mul_overflow(value, 10, &value)) return false;
    }
    std::int64_t total;
    if (__builtin_add_overflow(whole, value, &total)) return false;
    whole = total;
    return true;
}

void DecimalSum::addToSlots(const Decimal& d) {
    if (!slots) slots = std::make_unique<Slots>();
    std::vector<std::int32_t>& integer = slots->integer;
    std::vector<std::int32_t>& fraction = slots->fraction;
    int sign = d.negative ? -1 : 1;
    std::size_t n = d.integer.size();
    if (integer.size() < n) integer.resize(n, 0);
    for (std::size_t k = 0; k < n; ++k) integer[k] += sign * (d.integer[n - 1 - k] - '0');
    if (fraction.size() < d.fraction.size()) fraction.resize(d.fraction.size(), 0);
    for (std::size_t k = 0; k < d.fraction.size(); ++k) fraction[k] += sign * (d.fraction[k] - '0');
    if (++slots->addsSinceCarry >= addsBetweenCarries) carry();
}

void DecimalSum::carry() {
    std::vector<std::int32_t>& integer = slots->integer;
    std::vector<std::int32_t>& fraction = slots->fraction;
    slots->addsSinceCarry = 0;
    std::int64_t carried = 0;
    for (std::size_t k = fraction.size(); k-- > 0;) {
        std::int64_t slot = fraction[k] + carried;
        carried = splitDigit(slot);
        fraction[k] = static_cast<std::int32_t>(slot);
    }
    for (std::size_t k = 0; k < integer.size(); ++k) {
        std::int64_t slot = integer[k] + carried;
        carried = splitDigit(slot);
        integer[k] = static_cast<std::int32_t>(slot);
    }
    // What is left may be negative, and stays whole in a slot of its own; at most some tenth
    // of the additions since the last carry, it fits.
    if (carried != 0) integer.push_back(static_cast<std::int32_t>(carried));
}

DecimalSum::Digits DecimalSum::settled() const {
    // All places, least significant first: the fraction's from its last digit, then the
    // integer's, with room for the machine integer's 19 digits, which start `scale` places
    // below the point.
    static const Slots kNone;
    const Slots& mine = slots ? *slots : kNone;
    std::size_t f = std::max(mine.fraction.size(), static_cast<std::size_t>(scale));
    std::vector<std::int64_t> places(f + std::max<std::size_t>(mine.integer.size(), 19), 0);
    for (std::size_t k = 0; k < mine.fraction.size(); ++k) places[f - 1 - k] = mine.fraction[k];
    for (std::size_t k = 0; k < mine.integer.size(); ++k) places[f + k] = mine.integer[k];
    // The magnitude is taken unsigned, as -INT64_MIN is not an int64.
    std::uint64_t magnitude =
        whole < 0 ? 0 - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
    int sign = whole < 0 ? -1 : 1;
    for (std::size_t k = f - static_cast<std::size_t>(scale); magnitude > 0; ++k, magnitude /= 10)
        places[k] += sign * static_cast<std::int64_t>(magnitude % 10);

    Digits result;
    if (!settleDigits(places)) {
        result.negative = true;
        for (std::int64_t& slot : places) slot = -slot;
        settleDigits(places);
    }
    result.digits.reserve(places.size());
    for (std::size_t k = places.size(); k-- > 0;)
        result.digits += static_cast<char>('0' + places[k]);
    result.fractionDigits = f;
    return result;
}

std::string DecimalSum::text() const {
    if (!slots && scale == 0) return std::to_string(whole);
    Digits sum = settled();
    return decimalText(sum.negative, sum.digits, sum.fractionDigits);
}

std::string DecimalSum::meanText(std::int64_t count) const {
    constexpr std::size_t kSignificant = 15;
    Digits sum = settled();
    // Long division, digit by digit, on past the sum's last digit until one digit beyond the
    // fifteenth significant one is known (or nothing remains): that digit decides the rounding.
    std::string quotient;
    std::size_t fractionDigits = sum.fractionDigits;
    std::int64_t remainder = 0;
    std::size_t significant = 0;
    for (std::size_t k = 0;; ++k) {
        bool pastSum = k >= sum.digits.size();
        if (pastSum && (remainder == 0 || significant > kSignificant)) break;
        if (!pastSum && significant > kSignificant) {
            // The remaining digits of the quotient fall after the rounding digit; they are
            // zeros in the result but keep their places in the integer part.
            quotient.append(sum.digits.size() - k, '0');
            break;
        }
        remainder = remainder * 10 + (pastSum ? 0 : sum.digits[k] - '0');
        if (pastSum) ++fractionDigits;
        char digit = static_cast<char>('0' + remainder / count);
        remainder %= count;
        if (significant > 0 || digit != '0') ++significant;
        quotient += digit;
    }
    // Round at the fifteenth significant digit: drop the sixteenth, carrying when it is 5 or
    // more.
    std::size_t first = quotient.find_first_not_of('0');
    if (first != std::string::npos && quotient.size() - first > kSignificant) {
        roundAt(quotient, first + kSignificant);
    }
    return decimalText(sum.negative, quotient, fractionDigits);
}

}  // namespace relam
