#include "record/fixed_field_memo.hpp"

#include <bit>

#include "base/short_copy.hpp"
#include "record/edit_output.hpp"

namespace casegen {

namespace {

struct Slot {
    std::uint32_t bits = 0;
    std::int32_t width = 0;  // 0: empty
    std::int32_t decimals = 0;
    char field[widest_remembered_field] = {};
};

// The slots start few and grow as fields are missed: a short run set
// touches a page or two of them, not the 28 pages of the full table, whose
// first touches cost more than the fields they would save.
constexpr int first_slot_bits = 8;
constexpr int last_slot_bits = 12;

// One table per thread: the writers run on one, the tests' sweeps on several.
// Plain data, so that reaching it costs no guard of a thread-local object.
struct SlotTable {
    Slot* slots = nullptr;
    int bits = 0;
    std::uint32_t misses = 0;
};
constinit thread_local SlotTable table;

// Frees the thread's slots when the thread ends.
struct SlotTableOwner {
    SlotTableOwner() = default;
    SlotTableOwner(const SlotTableOwner&) = delete;
    SlotTableOwner& operator=(const SlotTableOwner&) = delete;
    ~SlotTableOwner() {
        delete[] table.slots;
        table = {};
    }
};

// A fresh, empty table of 2^bits slots, and a slot more than the hash
// reaches, so that 16 bytes read from within the last slot's field stay in
// the table.
[[gnu::noinline]] void resize_table(int bits) {
    thread_local SlotTableOwner owner;
    delete[] table.slots;
    table.slots = new Slot[(std::size_t{1} << bits) + 1];
    table.bits = bits;
    table.misses = 0;
}

Slot& slot_for(std::uint32_t key) {
    if (table.slots == nullptr) resize_table(first_slot_bits);
    // Fibonacci hashing: the top bits of the product depend on all of the key's.
    return table.slots[(key * 2654435769U) >> (32 - table.bits)];
}

// A field made anew. After twice as many as there are slots, the table is
// not holding the study's fields: it grows, and starts empty.
void note_miss() {
    if (table.bits < last_slot_bits && ++table.misses > (std::uint32_t{2} << table.bits))
        resize_table(table.bits + 1);
}

}  // namespace

const char* remembered_fixed_field(std::int32_t width, std::int32_t decimals, float value) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t key = bits ^ static_cast<std::uint32_t>(width << 8 | decimals) * 0x9e3779b9U;
    Slot* slot = &slot_for(key);
    if (slot->bits != bits || slot->width != width || slot->decimals != decimals) {
        note_miss();
        slot = &slot_for(key);
        edit_fixed(slot->field, width, decimals, value);
        slot->bits = bits;
        slot->width = width;
        slot->decimals = decimals;
    }
    return slot->field;
}

void edit_fixed_remembered(char* out, std::int32_t width, std::int32_t decimals, float value) {
    if (width > widest_remembered_field || width < 1) {
        edit_fixed(out, width, decimals, value);
        return;
    }
    copy_bytes(out, remembered_fixed_field(width, decimals, value), static_cast<std::size_t>(width));
}

}  // namespace casegen
