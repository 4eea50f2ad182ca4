// Exact decimal digits of a binary floating-point value, and rounding of a
// digit string half up. The record writer decides every rounding on the
// decimal digits of the exact stored value, never on a binary approximation.
#pragma once

#include <cstdint>

namespace casegen {

// value = 0.D1 D2 ... Dcount x 10^exponent, without leading or trailing zeros.
// Zero has no digits (count 0, exponent 0).
struct DecimalDigits {
    // A float widened to double has at most 112 significant decimal digits.
    static constexpr int capacity = 160;
    char digits[capacity];
    std::int32_t count = 0;
    std::int32_t exponent = 0;
    bool negative = false;

    char digit(std::int32_t i) const { return i < count ? digits[i] : '0'; }
};

// All digits of the exact value of v (a single-precision value widened).
DecimalDigits exact_digits(float v);

// Keeps the first `keep` significant digits, rounding half up on the digit
// string: digit keep+1 of 5 or more rounds up, a carry may add a leading 1
// (and raise the exponent). keep <= 0 is allowed: the value then rounds to 0
// or to one unit of the position before the first digit.
void round_half_up(DecimalDigits& d, std::int32_t keep);

}  // namespace casegen
