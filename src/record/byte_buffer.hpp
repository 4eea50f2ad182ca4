// The bytes of records on their way to a file. The writers append lines of
// a few bytes to a few hundred, a million times for a large run set, so an
// append is made inline (base/short_copy.hpp), and the buffer grows only
// when it must.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "base/short_copy.hpp"

namespace casegen {

class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(ByteBuffer&& other) noexcept { swap(other); }
    ByteBuffer& operator=(ByteBuffer&& other) noexcept {
        swap(other);
        return *this;
    }
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    std::string_view view() const { return {bytes_.get(), size_}; }

    void clear() { size_ = 0; }
    void reserve(std::size_t n) {
        if (n > capacity_) reallocate(n);
    }
    // New bytes are `fill`, as std::string::resize makes them.
    void resize(std::size_t n, char fill = '\0') {
        if (n > size_) {
            reserve_for(n - size_);
            std::memset(bytes_.get() + size_, fill, n - size_);
        }
        size_ = n;
    }
    void push_back(char c) {
        reserve_for(1);
        bytes_[size_++] = c;
    }
    // `text` must not lie in the buffer itself, which growing may move.
    void append(std::string_view text) {
        const std::size_t n = text.size();
        reserve_for(n);
        copy_bytes(bytes_.get() + size_, text.data(), n);
        size_ += n;
    }
    void swap(ByteBuffer& other) noexcept {
        bytes_.swap(other.bytes_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    void reserve_for(std::size_t more) {
        if (more > capacity_ - size_) reallocate(grown_capacity(more));
    }
    std::size_t grown_capacity(std::size_t more) const {
        const std::size_t needed = size_ + more;
        return needed < 2 * capacity_ ? 2 * capacity_ : needed;
    }
    void reallocate(std::size_t n) {
        std::unique_ptr<char[]> bytes(new char[n]);
        if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
        bytes_.swap(bytes);
        capacity_ = n;
    }

    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace casegen
