#include "record/decimal_digits.hpp"

#include <bit>
#include <cmath>

namespace casegen {

namespace {

void strip_trailing_zeros(DecimalDigits& d) {
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    if (d.count == 0) d.exponent = 0;
}

// A natural number in base 10^9, least significant limb first: large enough
// for any float widened to double (at most 2^128, or 2^24 x 5^149).
class BigDecimal {
public:
    explicit BigDecimal(std::uint32_t v) {
        limbs_[0] = v % base;
        limbs_[1] = v / base;
        count_ = limbs_[1] != 0 ? 2 : 1;
    }

    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (int i = 0; i < count_; ++i) {
            std::uint64_t p = static_cast<std::uint64_t>(limbs_[i]) * factor + carry;
            limbs_[i] = static_cast<std::uint32_t>(p % base);
            carry = p / base;
        }
        while (carry != 0) {
            limbs_[count_++] = static_cast<std::uint32_t>(carry % base);
            carry /= base;
        }
    }

    // Multiplies by factor^n, in steps that keep every product in 64 bits.
    void multiply_power(std::uint32_t factor, std::uint32_t step_factor, int step, int n) {
        for (; n >= step; n -= step) multiply(step_factor);
        std::uint32_t rest = 1;
        for (; n > 0; --n) rest *= factor;
        if (rest != 1) multiply(rest);
    }

    // Writes the decimal digits, most significant first, without leading
    // zeros; returns how many.
    std::int32_t digits(char* out) const {
        char top[10];
        std::int32_t n = 0;
        for (std::uint32_t v = limbs_[count_ - 1]; v != 0; v /= 10) top[n++] = static_cast<char>('0' + v % 10);
        std::int32_t len = 0;
        while (n > 0) out[len++] = top[--n];
        for (int i = count_ - 2; i >= 0; --i) {
            std::uint32_t v = limbs_[i];
            for (int k = 8; k >= 0; --k) {
                out[len + k] = static_cast<char>('0' + v % 10);
                v /= 10;
            }
            len += 9;
        }
        return len;
    }

private:
    static constexpr std::uint32_t base = 1000000000;
    std::uint32_t limbs_[16] = {};
    int count_ = 1;
};

}  // namespace

DecimalDigits exact_digits(float v) {
    DecimalDigits d;
    d.negative = std::signbit(v);
    std::uint32_t bits = std::bit_cast<std::uint32_t>(v) & 0x7fffffffU;
    std::int32_t biased = static_cast<std::int32_t>(bits >> 23);
    if (bits == 0 || biased == 0xff) return d;  // zero; infinities and NaN have no digits

    // v = mantissa x 2^exponent exactly, mantissa odd.
    std::uint32_t mantissa = bits & 0x7fffffU;
    std::int32_t exponent = biased == 0 ? -149 : biased - 150;
    if (biased != 0) mantissa |= 0x800000U;
    int zeros = std::countr_zero(mantissa);
    mantissa >>= zeros;
    exponent += zeros;

    if (exponent >= 0) {
        // An integer: its digits are those of mantissa x 2^exponent.
        BigDecimal n(mantissa);
        n.multiply_power(2, 1U << 29, 29, exponent);
        d.count = n.digits(d.digits);
        d.exponent = d.count;
    } else {
        // mantissa / 2^k = mantissa x 5^k / 10^k.
        BigDecimal n(mantissa);
        n.multiply_power(5, 1220703125U, 13, -exponent);
        d.count = n.digits(d.digits);
        d.exponent = d.count + exponent;
    }
    strip_trailing_zeros(d);
    return d;
}

void round_half_up(DecimalDigits& d, std::int32_t keep) {
    if (d.count == 0 || keep >= d.count) return;
    if (keep < 0) {
        // Every kept position lies before the first digit, which is < 5 of
        // the unit there: the value rounds to zero.
        d.count = 0;
        d.exponent = 0;
        return;
    }
    bool up = d.digits[keep] >= '5';
    d.count = keep;
    if (up) {
        std::int32_t i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            // All kept digits were 9 (or none were kept): the carry becomes
            // a new leading 1 one decimal place higher.
            d.digits[0] = '1';
            d.count = 1;
            ++d.exponent;
        }
    }
    strip_trailing_zeros(d);
}

}  // namespace casegen
