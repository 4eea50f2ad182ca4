#include "input/line_input.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/failure.hpp"
#include "base/retry.hpp"

namespace casegen {

namespace {
constexpr std::size_t buffer_size = LineInput::longest_take + 2;
}

LineInput::LineInput(ReadFn read, std::string name)
    : read_(std::move(read)), name_(std::move(name)), buffer_(new char[buffer_size]) {}

LineInput LineInput::from_fd(int fd, std::string name) {
    return LineInput(
        [fd](char* out, std::size_t n) -> std::ptrdiff_t {
            return retry_interrupted([&] { return ::read(fd, out, n); });
        },
        std::move(name));
}

LineInput LineInput::from_text(std::string text, std::string name) {
    auto shared = std::make_shared<std::string>(std::move(text));
    auto offset = std::make_shared<std::size_t>(0);
    return LineInput(
        [shared, offset](char* out, std::size_t n) -> std::ptrdiff_t {
            std::size_t left = shared->size() - *offset;
            std::size_t count = left < n ? left : n;
            std::memcpy(out, shared->data() + *offset, count);
            *offset += count;
            return static_cast<std::ptrdiff_t>(count);
        },
        std::move(name));
}

void LineInput::refill(std::size_t n) {
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    while (end_ < n && !at_eof_) {
        std::ptrdiff_t got = read_(buffer_.get() + end_, buffer_size - end_);
        if (got < 0) {
            std::string what = "read error (";
            what += std::strerror(errno);
            what += ')';
            fail_input(name_, line_number_ + (in_line_ ? 0 : 1), what, step_);
        }
        if (got == 0) at_eof_ = true;
        end_ += static_cast<std::size_t>(got);
    }
}

void LineInput::finish_line() {
    if (!in_line_) return;
    in_line_ = false;
    // A reader that took the line whole stands at its newline.
    if (begin_ < end_ && buffer_[begin_] == '\n') {
        ++begin_;
        return;
    }
    // Skip to just past the newline that ends the current line.
    while (true) {
        ensure(1);
        if (begin_ == end_) break;
        const void* nl = std::memchr(buffer_.get() + begin_, '\n', end_ - begin_);
        if (nl != nullptr) {
            begin_ = static_cast<std::size_t>(static_cast<const char*>(nl) - buffer_.get()) + 1;
            break;
        }
        begin_ = end_;
    }
}

bool LineInput::next_line() {
    finish_line();
    ensure(1);
    if (begin_ == end_) return false;
    in_line_ = true;
    ++line_number_;
    return true;
}

void LineInput::tap_reads(std::function<void(std::string_view)> tap) {
    read_ = [read = std::move(read_), tap = std::move(tap)](char* out, std::size_t n) -> std::ptrdiff_t {
        const std::ptrdiff_t got = read(out, n);
        if (got > 0) tap(std::string_view(out, static_cast<std::size_t>(got)));
        return got;
    };
}

int LineInput::peek(std::size_t k) {
    ensure(k + 2);  // the byte after the last one looked at decides a carriage return
    for (std::size_t i = 0; i <= k; ++i) {
        if (begin_ + i >= end_ || ends_line_at(begin_ + i)) return -1;
    }
    return static_cast<unsigned char>(buffer_[begin_ + k]);
}

void LineInput::advance(std::size_t n) {
    begin_ += n;
}

std::string_view LineInput::take(std::size_t max) {
    if (max > longest_take) throw InternalError("LineInput::take: more than the buffer holds");
    // Reads on only while the line's newline is neither in the buffer nor
    // beyond `max` bytes: a line typed at a terminal is taken as it stands.
    std::size_t searched = 0;  // bytes from the cursor known to hold no newline
    std::size_t n = 0;         // the line's bytes from the cursor
    bool ends = false;         // whether the line's end is in the buffer
    while (true) {
        ensure(2);  // a carriage return is judged by the byte after it
        const char* const from = buffer_.get() + begin_;
        const std::size_t available = end_ - begin_;
        if (const void* newline = std::memchr(from + searched, '\n', available - searched); newline != nullptr) {
            n = static_cast<std::size_t>(static_cast<const char*>(newline) - from);
            ends = true;
            break;
        }
        if (at_eof_ || available > max + 1) {
            n = available;
            ends = at_eof_;
            break;
        }
        searched = available;
        refill(available + 1);
    }
    const char* const from = buffer_.get() + begin_;
    // A carriage return right before the newline, or as the input's last
    // byte, belongs to the line end.
    if (ends && n > 0 && from[n - 1] == '\r') --n;
    const std::size_t taken = n < max ? n : max;
    begin_ += taken;
    return {from, taken};
}

}  // namespace casegen
