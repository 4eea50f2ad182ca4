#include "record/text_field.hpp"

#include <cstring>

namespace casegen {

std::int32_t lenchr(const char* text, std::int32_t length) {
    std::int32_t n = length;
    while (n > 0 && text[n - 1] == ' ') --n;
    return n;
}

void put_text(char* field, std::size_t length, std::string_view text) {
    const std::size_t n = text.size() < length ? text.size() : length;
    // Moved, not copied: the text may be the field's own.
    if (n > 0) std::memmove(field, text.data(), n);
    std::memset(field + n, ' ', length - n);
}

}  // namespace casegen
