/*
 * Decides which bytes can stand in JSON text and rewrites those that cannot. The functions share
 * no state, and the checks answer bad input with false or 0. The UTF-8 check skips runs of ASCII
 * itself and asks for the sequence length only at a byte from 0x80 on. The number conversion works
 * alone, in a buffer of its caller's.
 */
#include "runset/json_text.hpp"

#include <cstdint>

namespace casegen::json {

// The lead byte fixes the length, and four of the leads also narrow the range of the second byte:
// E0 80 80 fails because 80 is below A0, ED A0 80 because A0 is above 9F.
std::size_t utf8_sequence_length(std::string_view s) {
    if (s.empty()) return 0;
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
        // 80 to BF only continue a sequence, C0 and C1 could begin nothing but overlong forms, and
        // F5 to FF lie beyond U+10FFFF.
        return 0;
    }
    // A sequence cut off by the end counts as none; the loop below relies on this when it indexes
    // up to n - 1.
    if (s.size() < n) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[k]);
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return 0;
    }
    return n;
}

bool is_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t ascii = 0;
        while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
        bytes.remove_prefix(ascii);
        if (bytes.empty()) break;
        const std::size_t n = utf8_sequence_length(bytes);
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
        // The casts through unsigned char keep a byte from 0x80 on from spreading its sign over
        // its neighbours' bits. "Man" gives 19, 22, 5 and 46, so "TWFu".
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
        // The missing bytes count as zero bits: "M" gives "TQ==" and "Ma" gives "TWE=".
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

}  // namespace

// One pass that copies the number while it checks it: a whole part without
// leading zeros (or none before a point, which then gets its zero), a
// fraction and an exponent as JSON writes them.
std::size_t number_of_field(std::string_view field, char* out) {
    std::size_t k = 0;
    std::size_t n = field.size();
    while (k < n && field[k] == ' ') ++k;
    while (n > k && field[n - 1] == ' ') --n;
    char* o = out;
    if (k < n && field[k] == '-') *o++ = field[k++];
    const std::size_t whole = k;
    while (k < n && is_digit(field[k])) *o++ = field[k++];
    if (k == whole) {
        // Nothing but blanks, or a lone minus, ends here; "  -.50000" goes on and becomes
        // "-0.50000".
        if (k == n || field[k] != '.') return 0;
        *o++ = '0';  // "-.50000" and ".25000" need their 0 back to be numbers
    } else if (k - whole > 1 && field[whole] == '0') {
        return 0;
    }
    if (k < n && field[k] == '.') {
        *o++ = field[k++];
        const std::size_t fraction = k;
        while (k < n && is_digit(field[k])) *o++ = field[k++];
        if (k == fraction) return 0;
    }
    if (k < n && (field[k] == 'e' || field[k] == 'E')) {
        *o++ = field[k++];
        if (k < n && (field[k] == '+' || field[k] == '-')) *o++ = field[k++];
        const std::size_t exponent = k;
        while (k < n && is_digit(field[k])) *o++ = field[k++];
        if (k == exponent) return 0;
    }
    // Anything left over, such as the blank inside "1 2", makes the field no number. On a 0 `out`
    // may already hold some characters, which the caller must ignore.
    return k == n ? static_cast<std::size_t>(o - out) : 0;
}

}  // namespace casegen::json
