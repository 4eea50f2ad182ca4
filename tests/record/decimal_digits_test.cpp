// Exact decimal digits of single-precision values, checked against an
// independent route: fixed notation with as many decimals as the value's
// lowest set bit needs, which is exact.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

#include "record/decimal_digits.hpp"

namespace casegen {
namespace {

// "0.D1D2...e<exponent>" of the exact value, from the exact fixed notation.
std::string oracle(float v) {
    float magnitude = v < 0 ? -v : v;
    if (magnitude == 0.0f) return "0";
    std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude);
    int biased = static_cast<int>(bits >> 23);
    std::uint32_t mantissa = (bits & 0x7fffffU) | (biased != 0 ? 0x800000U : 0U);
    int exponent = (biased == 0 ? -149 : biased - 150) + std::countr_zero(mantissa);
    char text[256];
    auto res = std::to_chars(text, text + sizeof text, static_cast<double>(magnitude), std::chars_format::fixed,
                             exponent < 0 ? -exponent : 0);
    std::string all(text, res.ptr);
    std::string::size_type point = all.find('.');
    std::string whole = all.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : all.substr(point + 1);
    std::string digits = whole + fraction;
    int position = static_cast<int>(whole.size());
    std::string::size_type first = digits.find_first_not_of('0');
    position -= static_cast<int>(first);
    digits = digits.substr(first);
    digits.erase(digits.find_last_not_of('0') + 1);
    return "0." + digits + "e" + std::to_string(position);
}

std::string rendered(float v) {
    DecimalDigits d = exact_digits(v);
    if (d.count == 0) return "0";
    return "0." + std::string(d.digits, static_cast<std::size_t>(d.count)) + "e" + std::to_string(d.exponent);
}

TEST(ExactDigits, KnownValues) {
    EXPECT_EQ(rendered(2.675f), "0.26749999523162841796875e1");
    EXPECT_EQ(rendered(0.625f), "0.625e0");
    EXPECT_EQ(rendered(1000000.0f), "0.1e7");
    EXPECT_EQ(rendered(0.0f), "0");
    EXPECT_EQ(rendered(-0.0f), "0");
    EXPECT_TRUE(exact_digits(-0.0f).negative);
    EXPECT_EQ(rendered(std::bit_cast<float>(0x00000001U)), oracle(std::bit_cast<float>(0x00000001U)));
    EXPECT_EQ(rendered(std::bit_cast<float>(0x7f7fffffU)), "0.34028234663852885981170418348451692544e39");
}

TEST(ExactDigits, AgreesWithFixedNotationOverEveryExponent) {
    // Every binary exponent, with mantissas from the extremes and between.
    const std::uint32_t mantissas[] = {0x000000, 0x000001, 0x000003, 0x400000, 0x7fffff, 0x555555, 0x2aaaaa, 0x123456};
    for (std::uint32_t biased = 0; biased < 0xff; ++biased) {
        for (std::uint32_t m : mantissas) {
            float v = std::bit_cast<float>((biased << 23) | m);
            ASSERT_EQ(rendered(v), oracle(v)) << std::hex << std::bit_cast<std::uint32_t>(v);
        }
    }
}

TEST(ExactDigits, AgreesWithFixedNotationOnRandomValues) {
    // Fewer under the 32-bit emulator, where each oracle call is slow.
    const int count = sizeof(void*) == 8 ? 300000 : 30000;
    std::mt19937 random(20261215);
    for (int i = 0; i < count; ++i) {
        float v = std::bit_cast<float>(static_cast<std::uint32_t>(random()) & 0x7f7fffffU);
        ASSERT_EQ(rendered(v), oracle(v)) << std::hex << std::bit_cast<std::uint32_t>(v);
    }
}

}  // namespace
}  // namespace casegen
