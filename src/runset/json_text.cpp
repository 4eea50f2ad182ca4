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

bool is_json_number(std::string_view s) {
    std::size_t k = 0;
    auto digits = [&] {
        const std::size_t start = k;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
        return k - start;
    };
    if (k < s.size() && s[k] == '-') ++k;
    const std::size_t start = k;
    const std::size_t whole = digits();
    if (whole == 0 || (whole > 1 && s[start] == '0')) return false;
    if (k < s.size() && s[k] == '.') {
        ++k;
        if (digits() == 0) return false;
    }
    if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
        ++k;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        if (digits() == 0) return false;
    }
    return k == s.size();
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

void append_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    while (!text.empty()) {
        // The characters that go as they are, in one piece.
        std::size_t plain = 0;
        while (plain < text.size() && static_cast<unsigned char>(text[plain]) >= 0x20 && text[plain] != '"' &&
               text[plain] != '\\')
            ++plain;
        out.append(text.data(), plain);
        text.remove_prefix(plain);
        if (text.empty()) break;
        const char c = text.front();
        text.remove_prefix(1);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            const auto b = static_cast<unsigned char>(c);
            out += "\\u00";
            out += hex[b >> 4];
            out += hex[b & 0xF];
        }
        }
    }
    out += '"';
}

void append_text(std::string& out, std::string_view bytes) {
    if (is_utf8(bytes)) {
        append_string(out, bytes);
        return;
    }
    out += "{\"base64\": ";
    append_string(out, base64(bytes));
    out += '}';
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

void append_field_number(std::string& out, std::string_view field) {
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    // "-.50000" and ".25000" need their 0 back to be numbers. Written in
    // place, and taken back when the whole is not a number.
    const bool minus = field.starts_with('-');
    const std::string_view rest = field.substr(minus ? 1 : 0);
    const std::size_t mark = out.size();
    if (minus) out += '-';
    if (rest.starts_with('.')) out += '0';
    out += rest;
    if (!is_json_number(std::string_view(out).substr(mark))) {
        out.resize(mark);
        append_string(out, field);
    }
}

}  // namespace casegen::json
