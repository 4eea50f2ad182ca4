// A remembered F field is the field edit_fixed makes, whatever came before
// it: the same value in other fields, other values in the same slot, and
// fields too wide to keep.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "record/edit_output.hpp"
#include "record/fixed_field_memo.hpp"

namespace casegen {
namespace {

std::string made(std::int32_t width, std::int32_t decimals, float value) {
    std::string field(static_cast<std::size_t>(width), '?');
    edit_fixed(field.data(), width, decimals, value);
    return field;
}

std::string remembered(std::int32_t width, std::int32_t decimals, float value) {
    std::string field(static_cast<std::size_t>(width), '?');
    edit_fixed_remembered(field.data(), width, decimals, value);
    return field;
}

TEST(FixedFieldMemo, GivesWhatEditFixedMakesInEveryOrder) {
    struct Field {
        std::int32_t width, decimals;
    };
    const Field fields[] = {{10, 5}, {10, 1}, {6, 0}, {1, 0}, {7, 7}, {16, 7}, {17, 2}, {40, 30}};
    std::vector<float> values{0.0f, -0.0f, 0.5f, -0.5f, 2.5f, 12.34567f, 9999.999f, 1e30f, -1e-30f,
                              std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::denorm_min()};
    std::mt19937 rng(12345);
    for (int k = 0; k < 20000; ++k) values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(rng())));
    for (int k = 0; k < 20000; ++k) values.push_back(static_cast<float>(rng() % 2000) / 8.0f - 125.0f);
    // Three rounds: the first fills the slots, the later ones find values
    // in them or in slots since taken by others.
    for (int round = 0; round < 3; ++round) {
        for (float v : values) {
            for (const Field& f : fields) {
                ASSERT_EQ(remembered(f.width, f.decimals, v), made(f.width, f.decimals, v))
                    << "f" << f.width << "." << f.decimals << " of bits " << std::bit_cast<std::uint32_t>(v)
                    << ", round " << round;
            }
        }
    }
}

}  // namespace
}  // namespace casegen
