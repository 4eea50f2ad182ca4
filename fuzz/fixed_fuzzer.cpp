// Fuzz target for the two paths of an F field: edit_fixed (the integer path
// where it can decide, the exact digits elsewhere) and edit_fixed_exact (the
// exact digits always) must write the same characters for every float,
// width and decimals; and so must the shortest decimal text of the float by
// the same integer path and by the exact digits. The input gives a width (1 to 255), the decimals (0 to
// the width) and a float, either as raw bits or as the float nearest a tie
// (n + 1/2) x 10^-t; each case is checked together with the floats up to 3
// units in the last place on either side, where ties are decided.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plan/decimal_number.hpp"
#include "record/edit_output.hpp"

namespace {

using casegen::max_field_width;

// The float nearest (n + 1/2) x 10^-t, through the C library's correctly
// rounded conversion of the decimal text "<n>5e-<t+1>".
float nearest_tie(std::uint64_t n, std::int32_t t, bool negative) {
    char text[48];
    std::snprintf(text, sizeof text, "%s%llu5e-%d", negative ? "-" : "",
                  static_cast<unsigned long long>(n), static_cast<int>(t + 1));
    return std::strtof(text, nullptr);
}

void compare(std::int32_t width, std::int32_t decimals, std::uint32_t bits) {
    const float value = std::bit_cast<float>(bits);
    char fast[max_field_width];
    char exact[max_field_width];
    casegen::edit_fixed(fast, width, decimals, value);
    casegen::edit_fixed_exact(exact, width, decimals, value);
    if (std::memcmp(fast, exact, static_cast<std::size_t>(width)) != 0) {
        std::fprintf(stderr, "fixed_fuzzer: paths differ: f%d.%d of %.9g (bits 0x%08x)\n  edit_fixed:       [%.*s]\n  edit_fixed_exact: [%.*s]\n",
                     static_cast<int>(width), static_cast<int>(decimals), static_cast<double>(value),
                     static_cast<unsigned>(bits), static_cast<int>(width), fast, static_cast<int>(width), exact);
        std::abort();
    }
    if (casegen::shortest_decimal(value) != casegen::shortest_decimal_exact(value)) {
        std::fprintf(stderr, "fixed_fuzzer: shortest texts differ for bits 0x%08x: %s and %s\n",
                     static_cast<unsigned>(bits), casegen::shortest_decimal(value).c_str(),
                     casegen::shortest_decimal_exact(value).c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto width = input.ConsumeIntegralInRange<std::int32_t>(1, max_field_width);
    // Mostly the decimals the integer path takes (0 to 7), sometimes any.
    const bool any_decimals = input.ConsumeBool();
    const auto decimals = input.ConsumeIntegralInRange<std::int32_t>(0, any_decimals ? width : (width < 8 ? width : 8));

    std::uint32_t bits = 0;
    if (input.ConsumeBool()) {
        bits = input.ConsumeIntegral<std::uint32_t>();
    } else {
        // A tie at the field's decimals, or (less often) at another place,
        // with n of a chosen number of bits so that small and large
        // magnitudes both come up.
        const bool other_place = input.ConsumeIntegralInRange<std::uint8_t>(0, 3) == 0;
        const std::int32_t place = other_place ? input.ConsumeIntegralInRange<std::int32_t>(0, 45) : decimals;
        const auto n_bits = input.ConsumeIntegralInRange<std::int32_t>(0, 63);
        const std::uint64_t n = input.ConsumeIntegral<std::uint64_t>() & ((std::uint64_t{1} << n_bits) - 1);
        bits = std::bit_cast<std::uint32_t>(nearest_tie(n, place, input.ConsumeBool()));
    }

    // The value and its neighbours by magnitude, the sign kept.
    const std::uint32_t sign = bits & 0x80000000U;
    const std::int64_t magnitude = bits & 0x7fffffffU;
    for (std::int64_t step = -3; step <= 3; ++step) {
        const std::int64_t m = magnitude + step;
        if (m < 0 || m > 0x7fffffff) continue;
        compare(width, decimals, sign | static_cast<std::uint32_t>(m));
    }
    return 0;
}
