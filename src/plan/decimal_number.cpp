#include "plan/decimal_number.hpp"

#include <bit>
#include <cstdint>
#include <cstdlib>

#include "textrec/decimal_digits.hpp"

namespace casegen {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where the decimal grammar ends; text.size() when all of it is one number.
std::size_t number_end(std::string_view text) {
    std::size_t i = 0;
    auto digits = [&] {
        std::size_t start = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa_digits = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa_digits += digits();
    }
    if (mantissa_digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return 0;
    }
    return i;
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
    if (text.empty() || number_end(text) != text.size()) return DecimalRead::not_a_number;
    const std::string terminated(text);
    const double wide = std::strtod(terminated.c_str(), nullptr);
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
