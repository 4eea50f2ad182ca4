#include "record/edit_output.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "record/decimal_digits.hpp"
#include "base/failure.hpp"

namespace casegen {

namespace {

// F text: at most max(w, d + 2) characters once a field that cannot hold
// its integer digits has turned to asterisks.
constexpr std::int32_t fixed_text_capacity = max_field_width + 2;
// E text: mantissa of d + 2 characters (with or without a scale factor),
// then "E", the sign and e digits.
constexpr std::int32_t exponent_text_capacity = max_field_width + 2 + 2 + max_field_width;

void check_field(bool within_bounds, const char* descriptor) {
    if (!within_bounds)
        throw InternalError(std::string("record template: ") + descriptor +
                            " field beyond what the emitter holds");
}

void fill_asterisks(char* out, std::int32_t width) {
    std::memset(out, '*', static_cast<std::size_t>(width));
}

// Places sign and text right-aligned in the field. When they are too wide, a
// leading "0." gives up its 0 if that makes them fit; otherwise asterisks.
void place(char* out, std::int32_t width, bool minus, const char* text, std::int32_t len,
           bool optional_zero = true) {
    std::int32_t sign = minus ? 1 : 0;
    if (optional_zero && sign + len > width && len >= 2 && text[0] == '0' && text[1] == '.') {
        ++text;
        --len;
    }
    if (sign + len > width) {
        fill_asterisks(out, width);
        return;
    }
    std::int32_t lead = width - sign - len;
    std::memset(out, ' ', static_cast<std::size_t>(lead));
    if (minus) out[lead] = '-';
    std::memcpy(out + lead + sign, text, static_cast<std::size_t>(len));
}

}  // namespace

void edit_integer(char* out, std::int32_t width, std::int32_t min_digits, std::int32_t value) {
    check_field(width >= 1 && width <= max_field_width && min_digits >= 0 && min_digits <= width, "I");
    // Digits of |value|, last first; unsigned 32 bits hold |INT32_MIN| and
    // divide without a library call on 32-bit x86.
    std::uint32_t magnitude = value < 0 ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    char digits[16];
    std::int32_t count = 0;
    while (magnitude > 0) {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    std::int32_t shown = count > min_digits ? count : min_digits;
    std::int32_t sign = value < 0 ? 1 : 0;
    if (width < sign + shown) {
        fill_asterisks(out, width);
        return;
    }
    std::int32_t lead = width - sign - shown;
    std::memset(out, ' ', static_cast<std::size_t>(lead));
    char* p = out + lead;
    if (sign) *p++ = '-';
    for (std::int32_t i = shown - 1; i >= 0; --i) *p++ = i < count ? digits[i] : '0';
}

namespace {

constexpr std::uint64_t powers_of_ten[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The F field of a value whose magnitude rounds to scaled x 10^-decimals.
// The field is made right-aligned at the end of a buffer of blanks, from
// its last digit back: the decimals, the point, the whole part ("0" when it
// is zero, given up when that alone keeps the field from fitting), the sign.
void fixed_from_scaled(char* out, std::int32_t width, std::int32_t decimals, bool negative,
                       std::uint64_t scaled) {
    constexpr std::int32_t room = 32;  // 19 digits of a 64-bit number, the point and the sign fit
    char buffer[room];
    std::memset(buffer, ' ', sizeof buffer);
    char* const end = buffer + room;
    char* p = end;
    // Two digits at a time where they come in pairs.
    auto digits = [&](auto rest) {
        std::int32_t k = 0;
        for (; k + 2 <= decimals; k += 2, rest /= 100) {
            p -= 2;
            std::memcpy(p, digit_pairs + 2 * (rest % 100), 2);
        }
        if (k < decimals) {
            *--p = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
        *--p = '.';
        for (; rest >= 10; rest /= 100) {
            p -= 2;
            std::memcpy(p, digit_pairs + 2 * (rest % 100), 2);
        }
        if (rest != 0) *--p = static_cast<char>('0' + rest);
    };
    // Fields up to ten columns stay below 2^32: 32-bit divisions.
    if (scaled <= 0xffffffffU) {
        digits(static_cast<std::uint32_t>(scaled));
    } else {
        digits(scaled);
    }
    const auto int_digits = static_cast<std::int32_t>(end - p) - decimals - 1;
    if (int_digits > width - decimals - 1) {
        fill_asterisks(out, width);
        return;
    }
    // A leading "0." gives up its 0 when that makes the field fit.
    const bool minus = negative && scaled != 0;
    bool zero = int_digits == 0;
    auto len = static_cast<std::int32_t>(end - p) + (zero ? 1 : 0) + (minus ? 1 : 0);
    if (len > width && zero) {
        zero = false;
        --len;
    }
    if (len > width) {
        fill_asterisks(out, width);
        return;
    }
    if (zero) *--p = '0';
    if (minus) *--p = '-';
    if (width <= room) {
        std::memcpy(out, end - width, static_cast<std::size_t>(width));  // the blanks before p included
        return;
    }
    std::memset(out, ' ', static_cast<std::size_t>(width - len));
    std::memcpy(out + (width - len), p, static_cast<std::size_t>(len));
}

}  // namespace

bool scaled_fixed(float value, std::int32_t decimals, std::uint64_t& scaled) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value) & 0x7fffffffU;
    if (bits >= 0x7f800000U || decimals < 0 || decimals > 7) return false;
    const std::int32_t biased = static_cast<std::int32_t>(bits >> 23);
    std::uint32_t mantissa = bits & 0x7fffffU;
    std::int32_t exponent = -149;  // subnormal: mantissa x 2^-149
    if (biased != 0) {
        mantissa |= 0x800000U;
        exponent = biased - 150;
    }
    // Below 2^24 x 10^7 < 2^48.
    const std::uint64_t n = mantissa * powers_of_ten[decimals];
    if (exponent >= 0) {
        if (exponent > 15) return false;  // keeps n x 2^exponent below 2^63
        scaled = n << exponent;
        return true;
    }
    const std::int32_t k = -exponent;
    if (k >= 64) {
        scaled = 0;  // n / 2^k is below 2^-16: rounds to 0
        return true;
    }
    const std::uint64_t half = std::uint64_t{1} << (k - 1);
    const std::uint64_t remainder = n & ((half << 1) - 1);
    scaled = (n >> k) + (remainder >= half ? 1 : 0);
    return true;
}

void edit_fixed(char* out, std::int32_t width, std::int32_t decimals, float value) {
    check_field(width >= 1 && width <= max_field_width && decimals >= 0 && decimals <= width, "F");
    std::uint64_t scaled = 0;
    if (scaled_fixed(value, decimals, scaled)) {
        fixed_from_scaled(out, width, decimals, std::signbit(value), scaled);
        return;
    }
    edit_fixed_exact(out, width, decimals, value);
}

void edit_fixed_exact(char* out, std::int32_t width, std::int32_t decimals, float value) {
    check_field(width >= 1 && width <= max_field_width && decimals >= 0 && decimals <= width, "F");
    if (!std::isfinite(value)) {
        fill_asterisks(out, width);
        return;
    }
    DecimalDigits d = exact_digits(value);
    round_half_up(d, 16);
    round_half_up(d, d.exponent + decimals);

    std::int32_t int_digits = d.count > 0 && d.exponent > 0 ? d.exponent : 0;
    if (int_digits > width - decimals - 1) {
        fill_asterisks(out, width);
        return;
    }
    // Digit k (1-based) of the value sits at 10^(exponent - k).
    char text[fixed_text_capacity];
    std::int32_t len = 0;
    if (int_digits == 0) text[len++] = '0';
    for (std::int32_t k = 1; k <= int_digits; ++k) text[len++] = d.digit(k - 1);
    text[len++] = '.';
    for (std::int32_t k = int_digits + 1; k <= int_digits + decimals; ++k) {
        std::int32_t index = k - 1 + (d.exponent > 0 ? 0 : d.exponent);
        text[len++] = index >= 0 ? d.digit(index) : '0';
    }
    place(out, width, d.negative && d.count > 0, text, len);
}

void edit_exponent(char* out, std::int32_t width, std::int32_t decimals,
                   std::int32_t exp_digits, std::int32_t scale, float value) {
    check_field(width >= 1 && width <= max_field_width && decimals >= 0 && decimals <= width &&
                    exp_digits >= 1 && exp_digits <= max_field_width && scale >= 0 &&
                    scale <= decimals + 1 && scale + decimals > 0,
                "E");
    if (!std::isfinite(value)) {
        fill_asterisks(out, width);
        return;
    }
    DecimalDigits d = exact_digits(value);
    round_half_up(d, 8);
    std::int32_t mantissa_digits = scale > 0 ? decimals + 1 : decimals;
    round_half_up(d, mantissa_digits);

    char text[exponent_text_capacity];
    std::int32_t len = 0;
    if (scale > 0) {
        for (std::int32_t i = 0; i < scale; ++i) text[len++] = d.digit(i);
        text[len++] = '.';
        for (std::int32_t i = scale; i < mantissa_digits; ++i) text[len++] = d.digit(i);
    } else {
        text[len++] = '0';
        text[len++] = '.';
        for (std::int32_t i = 0; i < mantissa_digits; ++i) text[len++] = d.digit(i);
    }

    std::int32_t exponent = d.count > 0 ? d.exponent - scale : 0;
    std::int32_t magnitude = exponent < 0 ? -exponent : exponent;
    char exp_text[12];
    std::int32_t exp_len = 0;
    do {
        exp_text[exp_len++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (exp_len > exp_digits) {
        fill_asterisks(out, width);
        return;
    }
    text[len++] = 'E';
    text[len++] = exponent < 0 ? '-' : '+';
    for (std::int32_t i = exp_digits - 1; i >= 0; --i) text[len++] = i < exp_len ? exp_text[i] : '0';
    // With a scale factor the digit before the point is the mantissa's
    // first, a zero value's included: never given up.
    place(out, width, d.negative && d.count > 0, text, len, scale == 0);
}

}  // namespace casegen
