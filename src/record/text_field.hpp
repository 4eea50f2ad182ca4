// The 255-character text field: blank-padded on the right, longer texts cut
// to their first 255 characters. Run names, directories, titles and condition
// names are all text fields.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace casegen {

// Trimmed length of a text: the position of its last character that is not a
// blank (code 32), 0 when all blank. Tabs and other characters count as text.
std::int32_t lenchr(const char* text, std::int32_t length);

inline std::int32_t lenchr(std::string_view text) {
    return lenchr(text.data(), static_cast<std::int32_t>(text.size()));
}

// Puts text into the `length` characters at `field`, cut to them and
// padded with blanks.
void put_text(char* field, std::size_t length, std::string_view text);

template <std::size_t N>
class FixedText {
public:
    static constexpr std::int32_t length = static_cast<std::int32_t>(N);

    FixedText() { chars_.fill(' '); }
    FixedText(std::string_view text) { assign(text); }  // NOLINT: implicit like an assignment

    FixedText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }

    void assign(std::string_view text) { put_text(chars_.data(), N, text); }

    char* data() { return chars_.data(); }
    const char* data() const { return chars_.data(); }
    char& operator[](std::size_t i) { return chars_[i]; }
    char operator[](std::size_t i) const { return chars_[i]; }

    // The whole field, trailing blanks included.
    std::string_view view() const { return {chars_.data(), N}; }
    // The field up to its last non-blank character.
    std::int32_t trimmed_length() const { return lenchr(chars_.data(), length); }
    std::string_view trimmed() const {
        return {chars_.data(), static_cast<std::size_t>(trimmed_length())};
    }

    friend bool operator==(const FixedText&, const FixedText&) = default;

private:
    std::array<char, N> chars_;
};

using TextField = FixedText<255>;

// A text as its field holds it, trimmed: cut to the field's 255 characters,
// trailing blanks dropped. The same as TextField(text).trimmed(), uncopied.
inline std::string_view field_text(std::string_view text) {
    text = text.substr(0, static_cast<std::size_t>(TextField::length));
    return text.substr(0, static_cast<std::size_t>(lenchr(text)));
}

}  // namespace casegen
