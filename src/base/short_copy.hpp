// A copy of a few bytes made inline. The writers copy names, numbers and
// lines of a few bytes to a few dozen millions of times; a call to memcpy
// for each costs more than the copy.
#pragma once

#include <cstddef>
#include <cstring>

namespace casegen {

// Exactly n bytes, read and written: two fixed-size copies that overlap in
// the middle for 4 to 32 bytes, a call for more.
inline void copy_bytes(char* to, const char* from, std::size_t n) {
    if (n > 32) {
        std::memcpy(to, from, n);
    } else if (n >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

}  // namespace casegen
