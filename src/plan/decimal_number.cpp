#include "plan/decimal_number.hpp"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/failure.hpp"
#include "record/decimal_digits.hpp"
#include "record/edit_output.hpp"

namespace casegen {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A number as scanned: value = mantissa x 10^scale when exact, the
// mantissa's digits taken as far as 19 of them fit.
struct ScannedNumber {
    bool valid = false;
    bool negative = false;
    bool exact = true;  // no nonzero digit dropped from the mantissa
    std::uint64_t mantissa = 0;
    std::int64_t scale = 0;
};

ScannedNumber scan(std::string_view text) {
    ScannedNumber n;
    std::size_t i = 0;
    int significant = 0;
    auto digit = [&](char c, bool fraction) {
        const auto d = static_cast<std::uint64_t>(c - '0');
        if (fraction) --n.scale;
        if (n.mantissa == 0 && d == 0) return;
        if (significant < 19) {
            n.mantissa = n.mantissa * 10 + d;
            ++significant;
        } else {
            ++n.scale;
            if (d != 0) n.exact = false;
        }
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) n.negative = text[i++] == '-';
    std::size_t digits = 0;
    for (; i < text.size() && is_digit(text[i]); ++i, ++digits) digit(text[i], false);
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && is_digit(text[i]); ++i, ++digits) digit(text[i], true);
    if (digits == 0) return n;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        std::int64_t exponent = 0;
        std::size_t exponent_digits = 0;
        for (; i < text.size() && is_digit(text[i]); ++i, ++exponent_digits)
            if (exponent < 1'000'000) exponent = exponent * 10 + (text[i] - '0');
        if (exponent_digits == 0) return n;
        n.scale += negative ? -exponent : exponent;
    }
    n.valid = i == text.size();
    return n;
}

// Powers of ten that a double holds exactly.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The double nearest to the number. A mantissa below 2^53 and a power of
// ten up to 10^22 are both exact, so one multiplication or division rounds
// correctly; anything else goes through the C library's exact conversion.
double nearest_double(const ScannedNumber& n, std::string_view text) {
    if (n.mantissa == 0) return n.negative ? -0.0 : 0.0;
    if (n.exact && n.mantissa < (std::uint64_t{1} << 53) && n.scale >= -22 && n.scale <= 22) {
        double value = static_cast<double>(n.mantissa);
        if (n.scale >= 0) {
            value *= exact_powers_of_ten[n.scale];
        } else {
            value /= exact_powers_of_ten[-n.scale];
        }
        return n.negative ? -value : value;
    }
    const std::string terminated(text);
    return std::strtod(terminated.c_str(), nullptr);
}

// Half-way between the largest float and 2^128: from here on (ties go to
// the even 2^128) a double rounds to an infinite float.
constexpr double float_overflow = 0x1.ffffffp+127;

// Significant digits, point and exponent of `d` as plain text when the
// point falls near the digits, else with an exponent.
std::string decimal_text(const DecimalDigits& d) {
    std::string out = d.negative ? "-" : "";
    if (d.count == 0) return out + "0";
    const std::string digits(d.digits, static_cast<std::size_t>(d.count));
    const std::int32_t point = d.exponent;  // value = 0.digits x 10^point
    if (point > 16 || point < -5) {
        out += digits[0];
        if (d.count > 1) out += '.' + digits.substr(1);
        out += 'e' + std::to_string(point - 1);
    } else if (point <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point >= d.count) {
        out += digits + std::string(static_cast<std::size_t>(point - d.count), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point)) + '.' +
               digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

}  // namespace

DecimalRead read_decimal(std::string_view text, float& value) {
    const ScannedNumber scanned = scan(text);
    if (!scanned.valid) return DecimalRead::not_a_number;
    const double wide = nearest_double(scanned, text);
    if (wide >= float_overflow || wide <= -float_overflow) return DecimalRead::too_large;
    value = static_cast<float>(wide);
    return DecimalRead::ok;
}

namespace {

// The usual value, 0.0001 <= |value| < 2^24, by the F fields' integer path:
// the fewest decimals whose rounding half up reads back as the same float.
// Below 2^24 a text needs no fewer digits than the value's whole part, and
// the fewest decimals give the fewest significant digits. Empty when eight
// decimals would be needed.
// The text at `out` when a value of fewer than 2^24 and at least 10^-4 in
// magnitude reads back from at most 7 decimals, found by the F fields'
// integer path; else 0.
std::size_t shortest_by_decimals(char* out, float value) {
    const float magnitude = value < 0.0f ? -value : value;
    if (!(magnitude >= 0.0001f && magnitude < 16777216.0f)) return 0;
    for (std::int32_t decimals = 0; decimals <= 7; ++decimals) {
        std::uint64_t scaled = 0;
        if (!scaled_fixed(value, decimals, scaled)) return 0;
        // What read_decimal makes of the text: one correctly rounded
        // division of exact doubles, then single precision.
        const double wide = static_cast<double>(scaled) / exact_powers_of_ten[decimals];
        const float back = static_cast<float>(value < 0.0f ? -wide : wide);
        if (std::bit_cast<std::uint32_t>(back) != std::bit_cast<std::uint32_t>(value)) continue;
        // The digits, with the point `decimals` places from their end and
        // zeros before them when they are fewer.
        char digits[24];
        const auto count = static_cast<std::int32_t>(std::to_chars(digits, digits + sizeof digits, scaled).ptr - digits);
        char* p = out;
        if (value < 0.0f) *p++ = '-';
        const std::int32_t whole = count - decimals;
        if (whole <= 0) {
            *p++ = '0';
            *p++ = '.';
            for (std::int32_t k = whole; k < 0; ++k) *p++ = '0';
        }
        for (std::int32_t k = 0; k < count; ++k) {
            if (k == whole && k > 0) *p++ = '.';
            *p++ = digits[k];
        }
        return static_cast<std::size_t>(p - out);
    }
    return 0;
}

}  // namespace

std::size_t put_shortest_decimal(char* out, float value) {
    if (const std::size_t size = shortest_by_decimals(out, value); size != 0) return size;
    const std::string text = shortest_decimal_exact(value);
    // At most 9 significant digits, a sign, a point and 17 zeros or an exponent.
    if (text.size() > shortest_decimal_room) throw InternalError("shortest decimal text longer than its room");
    std::memcpy(out, text.data(), text.size());
    return text.size();
}

std::string shortest_decimal(float value) {
    char text[shortest_decimal_room];
    return std::string(text, put_shortest_decimal(text, value));
}

std::string shortest_decimal_exact(float value) {
    if (value != value) return "nan";
    if (value - value != 0.0f) return value < 0.0f ? "-inf" : "inf";
    const DecimalDigits exact = exact_digits(value);
    // Nine significant digits always suffice for a float; the loop stops at
    // the first precision that reads back to the same bits.
    for (std::int32_t keep = 1;; ++keep) {
        DecimalDigits rounded = exact;
        round_half_up(rounded, keep);
        std::string text = decimal_text(rounded);
        float back = 0.0f;
        if (keep >= exact.count ||
            (read_decimal(text, back) == DecimalRead::ok &&
             std::bit_cast<std::uint32_t>(back) == std::bit_cast<std::uint32_t>(value)))
            return text;
    }
}

}  // namespace casegen
