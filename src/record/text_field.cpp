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
    if (length >= 16) {
        // The first n characters, within the field's first sixteen.
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
        const auto other = static_cast<std::uint32_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, sixteen_blanks))) &
                           ((1U << n) - 1U);
        return std::bit_width(other);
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

void put_text(char* field, std::size_t length, std::string_view text) { put_text(field, length, text, length); }

void put_text(char* field, std::size_t length, std::string_view text, std::size_t reach) {
    const std::size_t n = text.size() < length ? text.size() : length;
    if (reach > length) reach = length;
    const char* from = text.data();
#if defined(__SSE2__)
    // The text, then blanks sixteen at a time: the copies the compiler makes
    // of variable sizes start string instructions, slow for the few bytes of
    // a usual name. Forward, as a copy of the field's own text needs.
    if (length >= 16) {
        std::size_t k = 0;
        for (; k + 16 <= n; k += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(field + k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
        if (n - k >= 8) {
            std::memcpy(field + k, from + k, 8);
            k += 8;
        }
        if (n - k >= 4) {
            std::memcpy(field + k, from + k, 4);
            k += 4;
        }
        for (; k < n; ++k) field[k] = from[k];
        const __m128i sixteen_blanks = _mm_set1_epi8(' ');
        for (; k + 16 <= reach; k += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(field + k), sixteen_blanks);
        if (k < reach && n + 16 <= reach) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(field + reach - 16), sixteen_blanks);
        } else {
            for (; k < reach; ++k) field[k] = ' ';
        }
        return;
    }
#endif
    if (n > 0) std::memcpy(field, from, n);
    if (reach > n) std::memset(field + n, ' ', reach - n);
}

}  // namespace casegen
