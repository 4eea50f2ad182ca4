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
void edit_fixed(char* out, std::int32_t width, std::int32_t decimals, float value);

// Ew.dEe and kPEw.dEe: rounded to 8 significant digits half away from zero,
// then half up to the mantissa's digits; scale is the kP factor (0 or 1).
void edit_exponent(char* out, std::int32_t width, std::int32_t decimals,
                   std::int32_t exp_digits, std::int32_t scale, float value);

}  // namespace casegen
