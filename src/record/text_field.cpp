#include "record/text_field.hpp"

#include <cstring>

namespace casegen {

std::int32_t lenchr(const char* text, std::int32_t length) {
    // Padding is most of a field: pass it eight blanks at a time.
    constexpr std::uint64_t eight_blanks = 0x2020202020202020ULL;
    std::int32_t n = length;
    while (n >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text + n - 8, sizeof word);
        if (word != eight_blanks) break;
        n -= 8;
    }
    while (n > 0 && text[n - 1] == ' ') --n;
    return n;
}

}  // namespace casegen
