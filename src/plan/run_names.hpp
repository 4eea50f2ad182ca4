// The pieces run and condition names are built from: the heel tag, the
// speed tag and the set labels, each rendered by the record engine exactly
// as the files show them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace casegen {

// Nearest whole number, halves away from zero (x + 0.5 truncated for x >= 0),
// saturated to the 32-bit range.
std::int32_t nearest_whole(float x);

// A speed in knots as three digits of tenths: 7.25 knots gives 073.
inline constexpr std::size_t speed_tag_length = 3;
std::string speed_tag(float knots);

// The same three characters at `out`.
void put_speed_tag(char* out, float knots);

// A heel as two digits: 9.5 gives 10.
inline constexpr std::size_t heel_tag_length = 2;
std::string heel_tag(float heel);

// The whole numbers the two tags show; a tag keeps its width (and a name
// built from it works) only for 0 to 999 tenths and 0 to 99 degrees.
std::int32_t speed_tenths(float knots);
std::int32_t heel_degrees(float heel);
bool speed_tag_fits(float knots);
bool heel_tag_fits(float heel);

// Set labels: a00 for the first set of a group, then r01 ... r99.
inline constexpr std::size_t set_label_length = 3;
std::string set_label(std::int32_t set);

}  // namespace casegen
