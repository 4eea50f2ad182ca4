// Line-by-line access to an input stream with bounded memory: a line of any
// length is streamed through a fixed buffer, never held whole. A line ends at
// a newline. A carriage return right before a newline, or as the very last
// byte of the input, belongs to the line end, so that decks saved with
// Windows line ends read like any other; every other byte (a carriage return
// elsewhere, NUL) is an ordinary character.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace casegen {

class LineInput {
public:
    // Fills up to n bytes; returns the count, 0 at the end, -1 (errno set)
    // on a read failure.
    using ReadFn = std::function<std::ptrdiff_t(char*, std::size_t)>;

    LineInput(ReadFn read, std::string name);
    static LineInput from_fd(int fd, std::string name);
    static LineInput from_text(std::string text, std::string name = "standard input");

    // Drops what is left of the current line and starts the next one; false
    // when no line is left.
    bool next_line();

    // Reads on to just past the newline that ends the current line, and no
    // further; the next line is not started.
    void finish_line();

    // Hands every block of bytes read from now on to `tap` as well, before
    // any of it is used.
    void tap_reads(std::function<void(std::string_view)> tap);

    // Byte k places ahead in the current line, or -1 past its end.
    int peek(std::size_t k = 0);
    void advance(std::size_t n = 1);

    // Advances past the bytes of the current line for which accept(byte)
    // holds; returns how many. Runs of any length pass without a peek per
    // byte.
    template <typename Accept>
    std::int64_t consume_while(Accept accept) {
        std::int64_t count = 0;
        while (true) {
            ensure(2);  // a carriage return is judged by the byte after it
            if (begin_ == end_) return count;  // the input has ended
            std::size_t k = begin_;
            bool stopped = false;
            while (k < end_) {
                const char c = buffer_[k];
                if (c == '\r' && k + 1 == end_ && !at_eof_) break;  // refill, then judge it
                if (ends_line_at(k) || !accept(c)) {
                    stopped = true;
                    break;
                }
                ++k;
            }
            count += static_cast<std::int64_t>(k - begin_);
            begin_ = k;
            if (stopped) return count;
        }
    }

    // Copies up to `max` bytes of the current line from the cursor on and
    // returns how many it copied.
    std::size_t take(char* out, std::size_t max);

    // The current line from the cursor up to its newline, without it, when
    // that newline has been read already; nullopt otherwise. A carriage
    // return before the newline is in the view. The view holds until the
    // next call that reads or moves to another line.
    std::optional<std::string_view> rest_in_buffer() const {
        const char* const from = buffer_.get() + begin_;
        const void* newline = std::memchr(from, '\n', end_ - begin_);
        if (newline == nullptr) return std::nullopt;
        return std::string_view(from, static_cast<std::size_t>(static_cast<const char*>(newline) - from));
    }

    // next_line() then rest_in_buffer() in one step, for the usual line:
    // the next line, when the cursor stands at the newline of the current one
    // (or before the first) and the next one's newline has been read too.
    // Otherwise nullopt, with nothing done: next_line() takes it from there.
    std::optional<std::string_view> next_line_in_buffer() {
        std::size_t from = begin_;
        if (in_line_) {
            if (from == end_ || buffer_[from] != '\n') return std::nullopt;
            ++from;
        }
        const char* const start = buffer_.get() + from;
        const void* newline = nullptr;
#if defined(__SSE2__)
        // Most lines are short: their newline is in the next sixteen bytes.
        if (end_ - from >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start));
            if (const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))); found != 0)
                newline = start + std::countr_zero(static_cast<unsigned>(found));
        }
#endif
        if (newline == nullptr) newline = std::memchr(start, '\n', end_ - from);
        if (newline == nullptr) return std::nullopt;
        begin_ = from;
        in_line_ = true;
        ++line_number_;
        return std::string_view(start, static_cast<std::size_t>(static_cast<const char*>(newline) - start));
    }
    // How many bytes read in may be read from `at`, a place in a view that
    // rest_in_buffer gave: the line, its newline and what was read after
    // it. Holds as long as that view.
    std::size_t buffered_from(const char* at) const {
        return static_cast<std::size_t>(buffer_.get() + end_ - at);
    }

    std::int64_t line_number() const { return line_number_; }
    const std::string& name() const { return name_; }

    // What the reader is doing, named in the diagnostic of a read failure.
    void set_step(std::string_view step) { step_ = step; }

private:
    // Makes n bytes available at the cursor unless the input ends first.
    void ensure(std::size_t n);

    // Whether the byte at buffer position k ends the line: a newline, or a
    // carriage return followed by one or by the end of the input. For a
    // carriage return the byte after it must be in the buffer, or the input
    // must have ended.
    bool ends_line_at(std::size_t k) const {
        if (buffer_[k] == '\n') return true;
        if (buffer_[k] != '\r') return false;
        return k + 1 == end_ || buffer_[k + 1] == '\n';
    }

    ReadFn read_;
    std::string name_;
    std::string_view step_;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool at_eof_ = false;
    bool in_line_ = false;
    std::int64_t line_number_ = 0;
};

}  // namespace casegen
