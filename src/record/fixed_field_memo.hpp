// F fields made before. A field's characters follow from its value, width
// and decimals alone, and a run set writes few distinct values many times
// over (its heels, angles and grid of speeds, in every case input file and
// again in the run set record), so a writer keeps the last field made in
// each of a few thousand slots and copies it when the same value comes
// again. A memo belongs to the writer that passes it along; each slot holds
// exactly what edit_fixed made of its key.
#pragma once

#include <cstdint>
#include <memory>

namespace casegen {

class FixedFieldMemo {
public:
    FixedFieldMemo();
    ~FixedFieldMemo();
    FixedFieldMemo(const FixedFieldMemo&) = delete;
    FixedFieldMemo& operator=(const FixedFieldMemo&) = delete;

    // What edit_fixed writes: `width` characters at `out`.
    void edit_fixed(char* out, std::int32_t width, std::int32_t decimals, float value);

private:
    // The widest field kept; wider ones are made each time.
    static constexpr std::int32_t widest = 16;
    struct Slot {
        std::uint32_t bits = 0;
        std::int32_t width = 0;  // 0: empty
        std::int32_t decimals = 0;
        char field[widest] = {};
    };

    Slot& slot_for(std::uint32_t key);
    void grow(int bits);

    // The slots start few and grow as fields are missed: a short run set
    // touches a page or two of them.
    std::unique_ptr<Slot[]> slots_;
    int bits_ = 0;
    std::uint32_t misses_ = 0;
};

// What edit_fixed writes, from `memo` when one is given.
void edit_fixed(char* out, std::int32_t width, std::int32_t decimals, float value, FixedFieldMemo* memo);

}  // namespace casegen
