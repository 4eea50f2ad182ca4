// Tags and labels that run and condition names are built from, and where a
// tag stops fitting its width.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <string>

#include "plan/run_names.hpp"
#include "record/text_field.hpp"
#include "record/write_statement.hpp"

namespace casegen::testing {
namespace {

// The loop runs from -3.0 to 103.0 knots, so it crosses both ends of what three digits can hold.
// At 7.25 knots the tenths are 72.5, which round to 73 and are padded to "073"; 100.0 knots gives
// 1000 and -0.05 gives -1, neither of which fits i3.3, so the tag is asterisks.
TEST(RunNames, SpeedTagIsWhatTheRecordEngineWrites) {
    for (std::int32_t tenths = -30; tenths <= 1030; ++tenths) {
        const float knots = static_cast<float>(tenths) / 10.0f;
        FixedText<3> engine;
        write_field(engine.data(), engine.length, "(i3.3)", {nearest_whole(knots * 10.0f)});
        EXPECT_EQ(speed_tag(knots), std::string(engine.view())) << knots;
    }
    EXPECT_EQ(speed_tag(7.25f), "073");
    EXPECT_EQ(speed_tag(99.94f), "999");
    EXPECT_EQ(speed_tag(100.0f), "***");
    EXPECT_EQ(speed_tag(-0.05f), "***");
}

TEST(RunNames, NearestWholeNumberRoundsHalvesAwayFromZero) {
    const struct {
        float x;
        std::int32_t n;
    } rows[] = {{72.5f, 73}, {-72.5f, -73}, {0.0f, 0},   {0.5f, 1},   {-0.5f, -1},
                {2.4f, 2},   {-2.4f, -2},   {9.5f, 10},  {99.4f, 99}, {-0.4f, 0}};
    for (const auto& row : rows) EXPECT_EQ(nearest_whole(row.x), row.n) << row.x;

    // Against the rounding spelled out in double, over a spread of all
    // floats and the ends of the range: beyond them, the nearest limit.
    auto spelled_out = [](float x) {
        // Widening to double is exact, so the sum with 0.5 stays below 1 for 0.49999997f. In
        // single precision that sum would round up to 1 and give the wrong whole number.
        const double v = static_cast<double>(x);
        const double n = v >= 0.0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
        // Written as a negated comparison so that NaN, which compares false with every number,
        // also ends here and gives INT32_MIN.
        if (!(n >= -2147483648.0)) return INT32_MIN;
        if (n > 2147483647.0) return INT32_MAX;
        return static_cast<std::int32_t>(n);
    };
    std::vector<float> values = {0.49999997f, -0.49999997f, 8388609.0f, 2147483520.0f, 2147483648.0f,
                                 -2147483648.0f, -2147483904.0f, std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    // Steps through about a million bit patterns, among them both signs, subnormals and NaNs. The
    // 64-bit counter lets the loop end; a 32-bit one could never exceed the bound.
    for (std::uint64_t bits = 0; bits <= 0xffffffffULL; bits += 4099) values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
    for (const float x : values) ASSERT_EQ(nearest_whole(x), spelled_out(x)) << x;
    EXPECT_EQ(nearest_whole(2147483648.0f), INT32_MAX);
    EXPECT_EQ(nearest_whole(-2147483648.0f), INT32_MIN);
    EXPECT_EQ(nearest_whole(-2147483904.0f), INT32_MIN);
    EXPECT_EQ(nearest_whole(std::numeric_limits<float>::quiet_NaN()), INT32_MIN);
}

TEST(RunNames, TagsFitTheirWidthOnlyWithinTheirRange) {
    struct Case {
        float value;
        bool fits;
    };
    for (const Case& c : {Case{-0.5f, false}, Case{-0.49f, true}, Case{0.0f, true}, Case{99.49f, true},
                          Case{99.5f, false}, Case{1e30f, false}, Case{-1e30f, false}}) {
        EXPECT_EQ(heel_tag_fits(c.value), c.fits) << c.value;
        // The predicate and the tag itself must agree: a heel of -0.49 rounds to 0 and fits, while
        // -0.5 rounds to -1 and 99.5 to 100, which do not.
        EXPECT_EQ(heel_tag(c.value).find('*') == std::string::npos, c.fits) << c.value;
    }
    for (const Case& c : {Case{-0.05f, false}, Case{-0.04f, true}, Case{0.0f, true}, Case{99.94f, true},
                          Case{99.96f, false}, Case{1e30f, false}}) {
        EXPECT_EQ(speed_tag_fits(c.value), c.fits) << c.value;
        EXPECT_EQ(speed_tag(c.value).find('*') == std::string::npos, c.fits) << c.value;
    }
}

}  // namespace
}  // namespace casegen::testing
