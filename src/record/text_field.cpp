#include "record/text_field.hpp"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace casegen {

std::int32_t lenchr(const char* text, std::int32_t length) {
    std::int32_t n = length;
#if defined(__SSE2__)
    // Padding is most of a field: pass it many blanks at a time.
    const __m128i sixteen_blanks = _mm_set1_epi8(' ');
    auto blanks_at = [&](std::int32_t end) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + end - 16)), sixteen_blanks);
    };
    // Sixty-four at a time while all are blanks, then sixteen.
    while (n >= 64) {
        const __m128i all = _mm_and_si128(_mm_and_si128(blanks_at(n), blanks_at(n - 16)),
                                          _mm_and_si128(blanks_at(n - 32), blanks_at(n - 48)));
        if (_mm_movemask_epi8(all) != 0xffff) break;
        n -= 64;
    }
    while (n >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n - 16));
        const auto other = static_cast<std::uint32_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, sixteen_blanks))) & 0xffffU;
        if (other != 0) return n - 16 + std::bit_width(other);
        n -= 16;
    }
#endif
    // Eight at a time, then one by one.
    constexpr std::uint64_t eight_blanks = 0x2020202020202020ULL;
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
