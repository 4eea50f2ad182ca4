// Memory for a large array that is filled densely and kept to the end: a
// block of its own, which may be asked to be backed by huge pages where the
// system has them. Touching a fresh 4 KB page costs a fault, and a few
// thousand of them cost more than the writes that fill the array.
#pragma once

#include <cstddef>
#include <new>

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

// The memory of a large array that a vector holds: from
// huge_pages_threshold on a block of its own asked for huge pages, below
// that the heap's. Throws std::bad_alloc when there is no room.
void* allocate_large(std::size_t bytes);
void deallocate_large(void* p, std::size_t bytes);

// An allocator for a vector that grows large and is filled densely, with
// allocate_large. Stateless: vectors with it copy, move and swap as any
// other.
template <typename T>
struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <typename U>
    LargeAllocator(const LargeAllocator<U>&) {}  // NOLINT: the standard allocator's shape

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(allocate_large(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) { deallocate_large(p, n * sizeof(T)); }

    friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }
};

}  // namespace casegen
