#include "record/fixed_field_memo.hpp"

#include <array>
#include <bit>

#include "base/short_copy.hpp"
#include "record/edit_output.hpp"

namespace casegen {

namespace {

constexpr int slot_bits = 12;

struct Slot {
    std::uint32_t bits = 0;
    std::int32_t width = 0;  // 0: empty
    std::int32_t decimals = 0;
    char field[widest_remembered_field] = {};
};

// One table per thread: the writers run on one, the tests' sweeps on several.
// A slot more than the hash reaches, so that 16 bytes read from within the
// last slot's field stay in the table.
thread_local std::array<Slot, (std::size_t{1} << slot_bits) + 1> slots;

}  // namespace

const char* remembered_fixed_field(std::int32_t width, std::int32_t decimals, float value) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    // Fibonacci hashing of value and field: the top bits of the product
    // depend on all of theirs.
    const std::uint32_t key = bits ^ static_cast<std::uint32_t>(width << 8 | decimals) * 0x9e3779b9U;
    Slot& slot = slots[(key * 2654435769U) >> (32 - slot_bits)];
    if (slot.bits != bits || slot.width != width || slot.decimals != decimals) {
        edit_fixed(slot.field, width, decimals, value);
        slot.bits = bits;
        slot.width = width;
        slot.decimals = decimals;
    }
    return slot.field;
}

void edit_fixed_remembered(char* out, std::int32_t width, std::int32_t decimals, float value) {
    if (width > widest_remembered_field || width < 1) {
        edit_fixed(out, width, decimals, value);
        return;
    }
    copy_bytes(out, remembered_fixed_field(width, decimals, value), static_cast<std::size_t>(width));
}

}  // namespace casegen
