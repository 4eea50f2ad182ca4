// One emitter per numeric edit descriptor. Each writes exactly `width`
// characters at `out`: the value right-aligned with blanks on the left, or
// `width` asterisks when it does not fit.
#pragma once

#include <cstdint>

namespace casegen {

// The largest field the emitters hold. Every count in a field descriptor
// (w, m, d, e) is at most this, m and d at most w, and an E field runs with
// a scale factor k of at most d + 1, and with d of at least 1 when k is 0
// (the template parser refuses anything else); a call outside these bounds
// is a fault in casegen and throws InternalError.
inline constexpr std::int32_t max_field_width = 255;

// Iw.m: at least m digits, zero-filled on the left; "-" for negatives only.
void edit_integer(char* out, std::int32_t width, std::int32_t min_digits, std::int32_t value);

// Fw.d: rounded to 16 significant digits half away from zero, then half up
// at d decimals; a leading "0." may lose its 0 to make the field fit.
// Most values take the integer path (scaled_fixed below); the rest, and
// every value edit_fixed_exact is given, go through the exact decimal digits.
// Both give the same characters for every float: scripts/check-fixed-paths.sh
// compares them over every float a field shows, and fuzz/fixed_fuzzer.cpp
// goes on from there.
void edit_fixed(char* out, std::int32_t width, std::int32_t decimals, float value);
void edit_fixed_exact(char* out, std::int32_t width, std::int32_t decimals, float value);

// |value| x 10^decimals rounded half up to a whole number, in 64-bit integers:
// true and the number in `scaled` when that settles the F field's digits,
// false when the exact decimal digits have to (infinities, NaN, more than 7
// decimals, values from 2^39 on).
//
// Why the two roundings of Fw.d come to one here: value = m x 2^-k, m below
// 2^24, so a value that is not itself a tie (n + 1/2) x 10^-d lies at least
// 2^-k / (2 x 10^d) from every tie, at least value / (2^25 x 10^d) when
// relative. Rounding to 16 significant digits moves it by at most
// 5 x 10^-16 of itself, which for d <= 7 is less: the first rounding never
// carries a value onto or over a tie, and the second decides as rounding the
// exact value at once would.
bool scaled_fixed(float value, std::int32_t decimals, std::uint64_t& scaled);

// Ew.dEe and kPEw.dEe: rounded to 8 significant digits half away from zero,
// then half up to the mantissa's digits; scale is the kP factor (0 or 1).
void edit_exponent(char* out, std::int32_t width, std::int32_t decimals,
                   std::int32_t exp_digits, std::int32_t scale, float value);

}  // namespace casegen
