/*
 * Turns table texts and numbers into strings of letters, digits and underscores that GoogleTest
 * accepts as parameter names. Texts lose their punctuation, while numbers go through a spelling
 * step that keeps sign and point apart. Row names put the index first, so two rows with the same
 * text still differ.
 */
#include "support/param_names.hpp"

#include <charconv>

namespace casegen::testing {

std::string name_from_text(std::string_view text) {
    std::string name;
    for (char c : text) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (keep)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? "empty" : name;
}

std::string row_name(std::size_t index, std::string_view text) {
    std::string name = "row" + std::to_string(index);
    std::string rest = name_from_text(text);
    if (rest.size() > 40) rest.resize(40);
    while (!rest.empty() && rest.back() == '_') rest.pop_back();
    // A text without letters or digits gives just "row3", and so does the text "empty" itself.
    return rest == "empty" ? name : name + "_" + rest;
}

namespace {

std::string spelled(std::string_view number) {
    std::string name;
    for (char c : number) {
        if (c == '-') name += 'm';
        else if (c == '.') name += 'p';
        else if (c != '+') name += c;
    }
    return name;
}

}  // namespace

std::string value_name(std::int32_t value) { return spelled(std::to_string(value)); }

std::string value_name(float value) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return spelled(std::string_view(text, static_cast<std::size_t>(end - text)));
}

}  // namespace casegen::testing
