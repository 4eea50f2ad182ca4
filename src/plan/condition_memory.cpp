/*
 * Serves requests from one block by moving an offset forward, and from the heap when the block's
 * rest is too small; freed block memory is not handed out again.
 */
#include "plan/condition_memory.hpp"

#include <cstdint>
#include <functional>

namespace casegen {

void* ConditionMemory::do_allocate(std::size_t bytes, std::size_t alignment) {
    const auto base = reinterpret_cast<std::uintptr_t>(block_.data());
    // Rounds the address up, not the offset: base 4096, 10 bytes used and alignment 8 give 4112,
    // offset 16.
    const std::uintptr_t at = (base + used_ + alignment - 1) / alignment * alignment;
    const std::size_t end = at - base + bytes;
    // A sum that wrapped round is below bytes and fails here; used_ then stays, so a smaller
    // request can still fit.
    if (end >= bytes && end <= block_.size()) {
        used_ = end;
        return reinterpret_cast<void*>(at);
    }
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
}

void ConditionMemory::do_deallocate(void* p, std::size_t bytes, std::size_t alignment) {
    const auto* begin = static_cast<const char*>(block_.data());
    const auto* at = static_cast<const char*>(p);
    // Ordered by std::less: the pointer may lie in no part of the block.
    if (std::less_equal<const char*>()(begin, at) && std::less<const char*>()(at, begin + block_.size())) return;
    std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
}

}  // namespace casegen
