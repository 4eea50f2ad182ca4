/*
 * Computes XXH3 digests in one go or piece by piece, with the same value for the same bytes, and
 * turns them into text of fixed width and back. A file found by name is fed block by block through
 * ContentDigest, and gives a result only if its end was reached, so a read error never passes for
 * a shorter file.
 */
#include "files/content_digest.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "base/retry.hpp"

// Header-only, so that the 32-bit program has it as well.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace casegen {

// Defined here so that users of the header need no xxhash; the destructor and the moves are
// defined below it because unique_ptr needs the complete type to delete it.
struct ContentDigest::State {
    XXH3_state_t xxh3;
};

std::uint64_t content_digest(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

ContentDigest::ContentDigest() : state_(std::make_unique<State>()) { XXH3_64bits_reset(&state_->xxh3); }
ContentDigest::~ContentDigest() = default;
// The source is left without a state, so it may only be destroyed or assigned to afterwards.
ContentDigest::ContentDigest(ContentDigest&&) noexcept = default;
ContentDigest& ContentDigest::operator=(ContentDigest&&) noexcept = default;

void ContentDigest::add(std::string_view bytes) { XXH3_64bits_update(&state_->xxh3, bytes.data(), bytes.size()); }

std::uint64_t ContentDigest::value() const { return XXH3_64bits_digest(&state_->xxh3); }

std::string digest_text(std::uint64_t digest) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string text(16, '0');
    // Fills from the last digit back, lowest four bits first, so leading zeros stay: 0x2f gives
    // fourteen zeros, then "2f".
    for (int k = 15; k >= 0; --k, digest >>= 4) text[static_cast<std::size_t>(k)] = hex[digest & 0xF];
    return text;
}

std::optional<std::uint64_t> digest_of_text(std::string_view text) {
    if (text.size() != 16) return std::nullopt;
    std::uint64_t digest = 0;
    for (const char c : text) {
        std::uint64_t nibble = 0;
        if (c >= '0' && c <= '9') {
            nibble = static_cast<std::uint64_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            nibble = static_cast<std::uint64_t>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
        // Each digit moves the earlier ones up four bits: a final "2f" after zeros gives 2, then 2
        // * 16 + 15 = 47.
        digest = digest << 4 | nibble;
    }
    return digest;
}

std::optional<FileContent> regular_file_content(const std::string& name) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // Never waiting on a FIFO put at the name since the look.
    const int fd = retry_interrupted([&] { return ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); });
    if (fd < 0) return std::nullopt;
    ContentDigest digest;
    FileContent content;
    char buffer[1 << 16];
    bool read_whole = false;
    // Checked again on the handle, since the name may have come to stand for something else after
    // the lstat.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        while (true) {
            const ssize_t n = retry_interrupted([&] { return ::read(fd, buffer, sizeof buffer); });
            if (n < 0) break;
            if (n == 0) {
                read_whole = true;
                break;
            }
            digest.add(std::string_view(buffer, static_cast<std::size_t>(n)));
            content.size += n;
        }
    }
    ::close(fd);
    if (!read_whole) return std::nullopt;
    content.digest = digest.value();
    return content;
}

}  // namespace casegen
