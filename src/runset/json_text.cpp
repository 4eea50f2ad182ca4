#include "runset/json_text.hpp"

#include <cstdint>

namespace casegen::json {

namespace {

// The length of the UTF-8 sequence at the start of `s`, 0 when it is not one.
std::size_t sequence_length(std::string_view s) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return 1;
    std::size_t n = 0;
    std::uint32_t lo = 0x80;
    std::uint32_t hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        if (b0 == 0xE0) lo = 0xA0;  // overlong
        if (b0 == 0xED) hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0) lo = 0x90;  // overlong
        if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    if (s.size() < n) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[k]);
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return 0;
    }
    return n;
}

}  // namespace

bool is_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t n = sequence_length(bytes);
        if (n == 0) return false;
        bytes.remove_prefix(n);
    }
    return true;
}

std::string base64(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t k = 0;
    for (; k + 3 <= bytes.size(); k += 3) {
        const std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])) << 16 |
                                static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k + 1])) << 8 |
                                static_cast<unsigned char>(bytes[k + 2]);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    const std::size_t left = bytes.size() - k;
    if (left > 0) {
        std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])) << 16;
        if (left == 2) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k + 1])) << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += left == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a number's text without its sign reads as a JSON number once a
// bare point has its zero: a whole part without leading zeros (or none
// before a point), a fraction and an exponent as JSON writes them.
bool is_number_given_zero(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t k = 0;
    while (k < n && is_digit(text[k])) ++k;
    if (k == 0 ? n == 0 || text[0] != '.' : k > 1 && text[0] == '0') return false;
    if (k < n && text[k] == '.') {
        const std::size_t point = k++;
        while (k < n && is_digit(text[k])) ++k;
        if (k == point + 1) return false;
    }
    if (k < n && (text[k] == 'e' || text[k] == 'E')) {
        ++k;
        if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
        const std::size_t start = k;
        while (k < n && is_digit(text[k])) ++k;
        if (k == start) return false;
    }
    return k == n;
}

}  // namespace

bool number_of_field(std::string_view field, std::string& number) {
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    const bool minus = field.starts_with('-');
    const std::string_view rest = field.substr(minus ? 1 : 0);
    if (!is_number_given_zero(rest)) return false;
    // "-.50000" and ".25000" need their 0 back to be numbers.
    number.clear();
    if (minus) number += '-';
    if (rest.front() == '.') number += '0';
    number += rest;
    return true;
}

}  // namespace casegen::json
