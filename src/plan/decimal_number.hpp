// Decimal numbers as a matrix file writes them: read exactly like the deck's
// reals (the decimal text to double, then to single precision), and written
// back with the fewest digits that read as the same value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace casegen {

enum class DecimalRead : unsigned char { ok, not_a_number, too_large };

// Accepts an optional sign, digits with an optional point and fraction (at
// least one digit in all) and an optional exponent: e or E, an optional
// sign, digits. Nothing else: no blanks, hex, inf, nan or decimal comma.
// `value` is set only when the result is ok.
DecimalRead read_decimal(std::string_view text, float& value);

// The shortest text that read_decimal turns back into the same value (the
// same bits, so -0 stays -0): "10", "7.25", "0.1", "1e-45". Infinities and
// NaN, which no matrix holds, come out as "inf" and "nan".
// Most values take the F fields' integer path (record/edit_output.hpp);
// shortest_decimal_exact goes through the exact decimal digits for every
// value, and both give the same text for every float.
std::string shortest_decimal(float value);
std::string shortest_decimal_exact(float value);

// shortest_decimal's text at `out`, which holds shortest_decimal_room
// characters; its length.
inline constexpr std::size_t shortest_decimal_room = 48;
std::size_t put_shortest_decimal(char* out, float value);

}  // namespace casegen
