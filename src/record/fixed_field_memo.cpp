#include "record/fixed_field_memo.hpp"

#include <bit>
#include <cstring>

#include "record/edit_output.hpp"

namespace casegen {

namespace {

constexpr int first_slot_bits = 8;
constexpr int last_slot_bits = 12;

}  // namespace

FixedFieldMemo::FixedFieldMemo() { grow(first_slot_bits); }
FixedFieldMemo::~FixedFieldMemo() = default;

// A fresh, empty table of 2^bits slots.
void FixedFieldMemo::grow(int bits) {
    slots_ = std::make_unique<Slot[]>(std::size_t{1} << bits);
    bits_ = bits;
    misses_ = 0;
}

FixedFieldMemo::Slot& FixedFieldMemo::slot_for(std::uint32_t key) {
    // Fibonacci hashing: the top bits of the product depend on all of the key's.
    return slots_[(key * 2654435769U) >> (32 - bits_)];
}

void FixedFieldMemo::edit_fixed(char* out, std::int32_t width, std::int32_t decimals, float value) {
    if (width < 1 || width > widest) {
        casegen::edit_fixed(out, width, decimals, value);
        return;
    }
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t key = bits ^ static_cast<std::uint32_t>(width << 8 | decimals) * 0x9e3779b9U;
    Slot* slot = &slot_for(key);
    if (slot->bits != bits || slot->width != width || slot->decimals != decimals) {
        // After twice as many misses as there are slots the table is not
        // holding the run set's fields: it grows, and starts empty.
        if (bits_ < last_slot_bits && ++misses_ > (std::uint32_t{2} << bits_)) {
            grow(bits_ + 1);
            slot = &slot_for(key);
        }
        casegen::edit_fixed(slot->field, width, decimals, value);
        slot->bits = bits;
        slot->width = width;
        slot->decimals = decimals;
    }
    std::memcpy(out, slot->field, static_cast<std::size_t>(width));
}

void edit_fixed(char* out, std::int32_t width, std::int32_t decimals, float value, FixedFieldMemo* memo) {
    if (memo != nullptr) {
        memo->edit_fixed(out, width, decimals, value);
    } else {
        edit_fixed(out, width, decimals, value);
    }
}

}  // namespace casegen
