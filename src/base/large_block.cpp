#include "base/large_block.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace casegen {

namespace {

constexpr std::size_t page = 4096;
constexpr std::size_t huge_page = std::size_t{2} << 20;
// From this size on a block is mapped on its own.
constexpr std::size_t own_mapping = std::size_t{1} << 20;

std::size_t rounded_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// The size of the mapping of `bytes` (huge pages or not).
std::size_t mapped_size(std::size_t bytes, bool huge_pages) {
    const std::size_t wanted = rounded_up(bytes, huge_pages ? huge_page : page);
    if (wanted < bytes) throw std::bad_alloc();
    return wanted;
}

// A mapping of its own: its pages are zero until touched, where malloc may
// hand back memory it must clear first. For huge pages, mapped with a huge
// page's worth to spare, then cut to whole huge pages: only a range aligned
// to one can be backed by one.
void* map_block(std::size_t bytes, bool huge_pages) {
    const std::size_t unit = huge_pages ? huge_page : page;
    const std::size_t wanted = mapped_size(bytes, huge_pages);
    const std::size_t asked = huge_pages ? wanted + huge_page : wanted;
    void* mapping = ::mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapping);
    const std::uintptr_t aligned = rounded_up(start, unit);
    if (aligned > start) ::munmap(mapping, aligned - start);
    if (const std::size_t tail = start + asked - (aligned + wanted); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + wanted), tail);
    void* const block = reinterpret_cast<void*>(aligned);
    // Only advice: without huge pages the block is an ordinary mapping.
    if (huge_pages) ::madvise(block, wanted, MADV_HUGEPAGE);
    return block;
}

}  // namespace

void* allocate_large(std::size_t bytes) {
    if (bytes < huge_pages_threshold) return ::operator new(bytes);
    return map_block(bytes, true);
}

void deallocate_large(void* p, std::size_t bytes) {
    if (bytes < huge_pages_threshold) {
        ::operator delete(p);
    } else {
        ::munmap(p, mapped_size(bytes, true));
    }
}

LargeBlock::LargeBlock(std::size_t bytes, bool huge_pages) : size_(bytes) {
    if (!huge_pages && bytes < own_mapping) {
        data_ = std::calloc(1, bytes == 0 ? 1 : bytes);
        if (data_ == nullptr) throw std::bad_alloc();
        return;
    }
    data_ = map_block(bytes, huge_pages);
    mapped_ = mapped_size(bytes, huge_pages);
}

LargeBlock::~LargeBlock() {
    if (mapped_ > 0) {
        ::munmap(data_, mapped_);
    } else {
        std::free(data_);
    }
}

}  // namespace casegen
