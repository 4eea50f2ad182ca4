// Small text helpers that every layer's diagnostics and readers share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace casegen {

// A blank between items: a space or a tab.
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The text without the blanks around it.
inline std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// A control character (below 32, or DEL) would end or break a line of a
// script or a diagnostic.
inline bool has_control_character(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) return true;
    }
    return false;
}

// The printable form of a text in double quotes, for a diagnostic: "12,5".
std::string quoted(std::string_view text, std::size_t limit = 40);

// Where an input line is: "study.csv:14: ", the name in printable form.
std::string line_prefix(std::string_view name, std::int64_t line);

}  // namespace casegen
