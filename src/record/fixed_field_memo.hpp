// F fields made before. A field's characters follow from its value, width
// and decimals alone, and a study writes few distinct values many times
// over (its heels, angles and grid of speeds, in the case input files and
// again in the run set record), so the writers keep the last field made in
// each of their slots, which grow to a few thousand as a study needs them,
// and copy it when the same value comes again.
#pragma once

#include <cstdint>

namespace casegen {

// The widest field kept.
inline constexpr std::int32_t widest_remembered_field = 16;

// What edit_fixed writes, taken from the slot of (value, width, decimals)
// when that slot holds it. Fields wider than 16 columns are made each time.
void edit_fixed_remembered(char* out, std::int32_t width, std::int32_t decimals, float value);

// The field itself, in its slot, for a width of 1 to 16: its `width`
// characters, and 16 bytes may be read from any of them (those past the
// field mean nothing). Valid until the next call on this thread. Read straight from
// the slot, a field is not copied once more, and is not read back right
// after the stores of a copy, which the processor cannot forward.
const char* remembered_fixed_field(std::int32_t width, std::int32_t decimals, float value);

}  // namespace casegen
