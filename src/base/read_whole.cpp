/*
 * Gathers a descriptor's bytes in pieces of up to 64 KB until a read returns 0.
 */
#include "base/read_whole.hpp"

#include <unistd.h>

#include "base/retry.hpp"

namespace casegen {

std::optional<std::string> read_whole(int fd, std::size_t limit) {
    std::string text;
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = retry_interrupted([&] { return ::read(fd, buffer, sizeof buffer); });
        if (n < 0) return std::nullopt;
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
        // Checked after appending: exactly limit bytes still pass, one more gives none.
        if (text.size() > limit) return std::nullopt;
    }
}

}  // namespace casegen
