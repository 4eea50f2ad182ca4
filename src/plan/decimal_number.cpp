#include "plan/decimal_number.hpp"

#include <bit>
#include <cstdint>
#include <cstdlib>

#include "record/decimal_digits.hpp"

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

// The common case of a matrix cell, at most 15 digits with or without a
// point and no exponent, read in one pass: the same mantissa and power of
// ten nearest_double divides, so the same float. False for anything else.
bool read_short_decimal(std::string_view text, float& value) {
    const char* p = text.data();
    const char* const end = p + text.size();
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    const char* const first = p;
    const char* point = nullptr;
    std::uint64_t mantissa = 0;  // wraps past 19 digits, but those are refused below
    for (; p != end; ++p) {
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
        if (digit < 10) {
            mantissa = mantissa * 10 + digit;
        } else if (*p == '.' && point == nullptr) {
            point = p;
        } else {
            return false;
        }
    }
    const std::ptrdiff_t digits = (end - first) - (point != nullptr ? 1 : 0);
    if (digits == 0 || digits > 15) return false;
    const std::ptrdiff_t decimals = point != nullptr ? end - point - 1 : 0;
    double wide = static_cast<double>(mantissa);
    if (decimals > 0) wide /= exact_powers_of_ten[decimals];
    value = static_cast<float>(negative ? -wide : wide);
    return true;
}

DecimalRead read_decimal(std::string_view text, float& value) {
    if (read_short_decimal(text, value)) return DecimalRead::ok;
    const ScannedNumber scanned = scan(text);
    if (!scanned.valid) return DecimalRead::not_a_number;
    const double wide = nearest_double(scanned, text);
    if (wide >= float_overflow || wide <= -float_overflow) return DecimalRead::too_large;
    value = static_cast<float>(wide);
    return DecimalRead::ok;
}

std::string shortest_decimal(float value) {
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
