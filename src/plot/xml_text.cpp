/*
 * Turns arbitrary bytes into text that can stand in XML content or a quoted attribute. The append
 * walks its view from the front: a markup character becomes an entity, otherwise the decoder
 * measures one UTF-8 sequence and the character test decides whether its bytes are copied or
 * replaced. Each pass removes at least one byte, so the loop ends on any input.
 */
#include "plot/xml_text.hpp"

#include <cstdint>

namespace casegen {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// XML 1.0 Char: #x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] | [#x10000-#x10FFFF].
bool is_xml_char(std::uint32_t c) {
    if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
    if (c <= 0xD7FF) return true;
    // The decoder lets surrogates through: ED A0 80 comes out as 0xD800 and is refused only here.
    if (c < 0xE000) return false;
    if (c <= 0xFFFD) return true;
    return c >= 0x10000 && c <= 0x10FFFF;
}

// The length of the well-formed UTF-8 sequence at the start of `text` and
// its code point; 0 when the first byte does not begin one.
std::size_t utf8_sequence(std::string_view text, std::uint32_t& code_point) {
    // Reads the first byte unchecked, so `text` must not be empty; `code_point` is set only on
    // success.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t c = 0;
    std::uint32_t least = 0;  // below this the sequence is overlong
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[k]);
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3Fu);
    }
    // Only the shortest form passes: C0 AF decodes to 0x2F, below the 0x80 where two-byte
    // sequences start, and is refused.
    if (c < least) return 0;
    code_point = c;
    return length;
}

}  // namespace

void append_xml_text(std::string& out, std::string_view text) {
    while (!text.empty()) {
        switch (text[0]) {
        case '&': out += "&amp;"; text.remove_prefix(1); continue;
        case '<': out += "&lt;"; text.remove_prefix(1); continue;
        case '>': out += "&gt;"; text.remove_prefix(1); continue;
        case '"': out += "&quot;"; text.remove_prefix(1); continue;
        case '\'': out += "&apos;"; text.remove_prefix(1); continue;
        default: break;
        }
        std::uint32_t c = 0;
        const std::size_t length = utf8_sequence(text, c);
        if (length == 0 || !is_xml_char(c)) {
            out += replacement;
            // After a broken sequence only its first byte is dropped, so E2 41 gives one
            // replacement and keeps the 'A'. A well-formed but forbidden character goes whole,
            // leaving one mark and not three for U+FFFE.
            text.remove_prefix(length == 0 ? 1 : length);
            continue;
        }
        out += text.substr(0, length);
        text.remove_prefix(length);
    }
}

std::string xml_text(std::string_view text) {
    std::string out;
    append_xml_text(out, text);
    return out;
}

}  // namespace casegen
