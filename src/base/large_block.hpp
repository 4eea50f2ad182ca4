// Memory for a large array that is filled densely and kept to the end: a
// block of its own, which may be asked to be backed by huge pages where the
// system has them. Touching a fresh 4 KB page costs a fault, and a few
// thousand of them cost more than the writes that fill the array.
#pragma once

#include <cstddef>

namespace casegen {

// Below this size a block filled densely is not worth huge pages (2 MB
// each, whose first touch clears all of it).
inline constexpr std::size_t huge_pages_threshold = std::size_t{4} << 20;

class LargeBlock {
public:
    // `bytes` zeroed bytes, aligned as malloc aligns; throws std::bad_alloc
    // when there is no room. Without huge pages, the block's pages are
    // touched one by one as it is used.
    LargeBlock(std::size_t bytes, bool huge_pages);
    ~LargeBlock();
    LargeBlock(const LargeBlock&) = delete;
    LargeBlock& operator=(const LargeBlock&) = delete;

    void* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;  // 0: from calloc
};

}  // namespace casegen
