/*
 * Measures a text without its trailing blanks; an all-blank one gives 0.
 */
#include "textrec/text_field.hpp"

namespace casegen {

std::int32_t lenchr(const char* text, std::int32_t length) {
    std::int32_t n = length;
    while (n > 0 && text[n - 1] == ' ') --n;
    return n;
}

}  // namespace casegen
