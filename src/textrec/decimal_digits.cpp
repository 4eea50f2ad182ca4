#include "textrec/decimal_digits.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace casegen {

namespace {

void strip_trailing_zeros(DecimalDigits& d) {
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    if (d.count == 0) d.exponent = 0;
}

// Number of decimals that the exact value of v needs: the weight of its
// lowest set bit, 2^-k, has exactly k decimals.
int exact_decimals(float v) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    std::int32_t biased = static_cast<std::int32_t>((bits >> 23) & 0xffU);
    std::uint32_t mantissa = bits & 0x7fffffU;
    std::int32_t exponent = biased == 0 ? -149 : biased - 150;
    if (biased != 0) mantissa |= 0x800000U;
    if (mantissa == 0) return 0;
    exponent += std::countr_zero(mantissa);
    return exponent < 0 ? -exponent : 0;
}

}  // namespace

DecimalDigits exact_digits(float v) {
    DecimalDigits d;
    d.negative = std::signbit(v);
    float magnitude = std::fabs(v);
    if (magnitude == 0.0f || !std::isfinite(magnitude)) return d;

    // Fixed notation with as many decimals as the value has is exact.
    char text[DecimalDigits::capacity + 48];
    auto res = std::to_chars(text, text + sizeof text, static_cast<double>(magnitude),
                             std::chars_format::fixed, exact_decimals(magnitude));
    const char* end = res.ptr;
    const char* point = static_cast<const char*>(std::memchr(text, '.', static_cast<std::size_t>(end - text)));
    if (point == nullptr) point = end;

    const char* p = text;
    while (p < point && *p == '0') ++p;
    if (p < point) {
        d.exponent = static_cast<std::int32_t>(point - p);
        for (; p < point; ++p) d.digits[d.count++] = *p;
        for (const char* q = point + 1; q < end; ++q) d.digits[d.count++] = *q;
    } else {
        const char* q = point < end ? point + 1 : end;
        std::int32_t zeros = 0;
        while (q < end && *q == '0') {
            ++q;
            ++zeros;
        }
        d.exponent = -zeros;
        for (; q < end; ++q) d.digits[d.count++] = *q;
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
