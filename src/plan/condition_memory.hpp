// Where a run plan keeps its runs' conditions: one block for all of them,
// sized from the case matrix before the plan is made. The largest matrix
// plans 250,000 conditions (14 MB); held in a vector of their own per run
// they took some 3,400 fresh pages of the heap, each a page fault, where a
// block of their own can be backed by huge pages (base/large_block.hpp).
#pragma once

#include <cstddef>
#include <memory_resource>

#include "base/large_block.hpp"

namespace casegen {

class ConditionMemory final : public std::pmr::memory_resource {
public:
    // Room for `bytes`: what is asked beyond it comes from the heap.
    explicit ConditionMemory(std::size_t bytes) : block_(bytes, bytes >= huge_pages_threshold) {}

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    // Memory of the block is given back with the block.
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    LargeBlock block_;
    std::size_t used_ = 0;
};

}  // namespace casegen
