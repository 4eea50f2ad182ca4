// Line-by-line access to an input stream with bounded memory: a line of any
// length is streamed through a fixed buffer, never held whole. A line ends at
// a newline. A carriage return right before a newline, or as the very last
// byte of the input, belongs to the line end, so that decks saved with
// Windows line ends read like any other; every other byte (a carriage return
// elsewhere, NUL) is an ordinary character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace casegen {

class LineInput {
public:
    // Fills up to n bytes; returns the count, 0 at the end, -1 (errno set)
    // on a read failure.
    using ReadFn = std::function<std::ptrdiff_t(char*, std::size_t)>;

    // The most that take() hands out at once: 64 KiB and one byte more, to
    // tell a line of 64 KiB from a longer one.
    static constexpr std::size_t longest_take = (std::size_t{1} << 16) + 1;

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

    // Up to `max` bytes of the current line from the cursor on, read past:
    // a view of the input's own buffer, valid until the next call that
    // moves the cursor. `max` is at most longest_take.
    std::string_view take(std::size_t max);

    std::int64_t line_number() const { return line_number_; }
    const std::string& name() const { return name_; }

    // What the reader is doing, named in the diagnostic of a read failure.
    void set_step(std::string_view step) { step_ = step; }

private:
    // Makes n bytes available at the cursor unless the input ends first.
    void ensure(std::size_t n) {
        if (end_ - begin_ < n && !at_eof_) refill(n);
    }
    void refill(std::size_t n);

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
