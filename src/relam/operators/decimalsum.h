#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "relam/model/decimal.h"

namespace relam {

// The exact sum of decimal numbers of any size, and its mean.
//
// Numbers that fit a machine integer, scaled to the longest fraction met, are added there.
// Every other number is added digit by digit into slots that may run past 9 or below 0 and are
// carried only now and then, so an addition costs the length of its number whatever the sum
// holds: a sum that swings around a power of ten never ripples a carry through all its digits.
class DecimalSum {
  public:
    // `addsBetweenCarries` bounds how far a slot may drift before it is carried; the default
    // keeps every slot well inside 32 bits. Tests lower it to exercise the carrying.
    explicit DecimalSum(int addsBetweenCarries = kAddsBetweenCarries)
        : addsBetweenCarries(addsBetweenCarries) {}

    void add(const Decimal& d);
    // Adds the whole number `value` when the sum's machine integer takes it at its scale, and
    // returns whether it did; otherwise changes nothing (add the number's Decimal instead).
    bool addWhole(std::int64_t value);

    // The sum: a "-" for a negative sum, the integer digits without leading zeros ("0" when
    // none), and a "." with the fraction only when the fraction is not zero, without trailing
    // zeros.
    std::string text() const;
    // The sum divided by `count` (> 0), rounded half away from zero to 15 significant digits,
    // written as text() writes.
    std::string meanText(std::int64_t count) const;

  private:
    static constexpr int kAddsBetweenCarries = 100000000;

    // The sum as a sign and its decimal digits, most significant first, the last
    // `fractionDigits` of them after the point.
    struct Digits {
        bool negative = false;
        std::string digits;
        std::size_t fractionDigits = 0;
    };
    Digits settled() const;
    void addToSlots(const Decimal& d);
    // Brings every slot but the highest back to 0..9.
    void carry();

    // The digits of the numbers that did not fit `whole`.
    struct Slots {
        std::vector<std::int32_t> integer;   // slot k weighs 10^k
        std::vector<std::int32_t> fraction;  // slot k weighs 10^-(k+1)
        int addsSinceCarry = 0;
    };

    // The numbers that fit, times 10^scale.
    std::int64_t whole = 0;
    int scale = 0;
    // Made by the first number that needs it: a grouping holds a sum per group, most of which
    // never do.
    std::unique_ptr<Slots> slots;
    int addsBetweenCarries;
};

}  // namespace relam
