// The sail centre cosine: the correctly rounded single-precision cosine of a
// single-precision angle, the same bits in the 32-bit and 64-bit builds.
// The reference is the long double cosine rounded to single precision; where
// that reference lies too near the midpoint of two neighbouring singles for
// its own error to be ruled out, the angle is skipped.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "outdat/sail_cosine.hpp"

namespace casegen::testing {
namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();

std::optional<float> reference_cosine(float angle) {
    long double exact = cosl(static_cast<long double>(angle));
    float nearest = static_cast<float>(exact);
    long double near = nearest;
    float other = exact >= near ? std::nextafter(nearest, infinity) : std::nextafter(nearest, -infinity);
    long double far = other;
    long double midpoint = (near + far) / 2.0L;
    long double spacing = fabsl(far - near);
    // A reference error of up to 2^-20 of a single's spacing is tolerated,
    // far more than the long double cosine (or a double one) can make.
    if (fabsl(exact - midpoint) <= spacing * 0x1p-20L) return std::nullopt;
    return nearest;
}

std::string bits(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "0x%08x (%.9g)", static_cast<unsigned>(std::bit_cast<std::uint32_t>(value)),
                  static_cast<double>(value));
    return text;
}

// The 32-bit build runs under an emulator, where the long double cosine
// costs some ten times the function under test; there every third heel and a
// fifth of the random angles are checked.
constexpr bool emulated = sizeof(void*) == 4;
constexpr int heel_stride = emulated ? 3 : 1;
constexpr int random_angles = emulated ? 60000 : 300000;

// Compares one angle with its reference; a mismatch is reported with the bits
// of the angle, the result and the reference.
void expect_cosine(float angle, float want, int& mismatches) {
    float got = casegen::single_cosine(angle);
    if (std::bit_cast<std::uint32_t>(got) != std::bit_cast<std::uint32_t>(want)) {
        if (++mismatches <= 10)
            ADD_FAILURE() << "angle " << bits(angle) << ": got " << bits(got) << ", want " << bits(want);
    }
}

// Same, with the reference computed here. Returns false for a skipped angle.
bool check_angle(float angle, int& mismatches) {
    std::optional<float> want = reference_cosine(angle);
    if (!want) return false;
    expect_cosine(angle, *want, mismatches);
    return true;
}

TEST(SailCosine, HeelSweepInThousandthsOfADegree) {
    const float per_degree = 3.14159274f / 180.0f;
    int mismatches = 0;
    int skipped = 0;
    int centre_mismatches = 0;
    // A heel and its negative give angles of opposite sign and one cosine.
    for (int milli = 0; milli <= 360000; milli += heel_stride) {
        float heel = static_cast<float>(milli / 1000.0);
        std::optional<float> want = reference_cosine(per_degree * heel);
        if (!want) {
            skipped += 2;
            continue;
        }
        for (float signed_heel : {heel, -heel}) {
            expect_cosine(per_degree * signed_heel, *want, mismatches);
            // With ycsail0 1.0 the sail centre is the cosine itself, so the
            // degree-to-radian steps are checked along with it.
            float centre = casegen::heeled_sail_centre_y(1.0f, signed_heel);
            if (std::bit_cast<std::uint32_t>(centre) != std::bit_cast<std::uint32_t>(*want)) {
                if (++centre_mismatches <= 10)
                    ADD_FAILURE() << "heel " << bits(signed_heel) << ": sail centre " << bits(centre)
                                  << ", want " << bits(*want);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(centre_mismatches, 0);
    EXPECT_LT(skipped, 100);
}

TEST(SailCosine, RandomAnglesWithinTenRadians) {
    std::mt19937 generator(20240611u);  // the engine's sequence is fixed everywhere
    int mismatches = 0;
    int skipped = 0;
    for (int k = 0; k < random_angles; ++k) {
        double unit = static_cast<double>(generator()) / 4294967296.0;
        float angle = static_cast<float>(-10.0 + 20.0 * unit);
        if (!check_angle(angle, mismatches)) ++skipped;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_LT(skipped, 100);
}

TEST(SailCosine, AnglesNearZeroAndNearOddRightAngles) {
    int mismatches = 0;
    int skipped = 0;
    int checked = 0;
    auto around = [&](float centre) {
        float angle = centre;
        for (int step = 0; step < 4; ++step) angle = std::nextafter(angle, -infinity);
        for (int step = 0; step < 9; ++step) {
            ++checked;
            if (!check_angle(angle, mismatches)) ++skipped;
            angle = std::nextafter(angle, infinity);
        }
    };
    around(0.0f);
    around(std::numeric_limits<float>::denorm_min());
    around(1.0e-20f);
    around(3.0e-4f);
    // Multiples of pi/2, where the cosine is 0, 1 or -1 and the reduction
    // must keep its precision.
    for (int k = -6; k <= 6; ++k) around(static_cast<float>(k * 1.5707963267948966));
    around(10.0f);
    around(-10.0f);
    EXPECT_EQ(mismatches, 0);
    EXPECT_LT(skipped, checked / 10);
}

TEST(SailCosine, SailCentreIsTheSingleProductOfYAndTheCosine) {
    struct Row {
        float ycsail0, heel, want;
    };
    // Values from cos(heel x 3.14159274 / 180) in single precision, times ycsail0.
    const Row rows[] = {
        {10.0f, 0.0f, 10.0f},
        {10.0f, 20.0f, 0x1.2cb39ep+3f},   // 9.39692593
        {10.0f, -20.0f, 0x1.2cb39ep+3f},
        {10.0f, 60.0f, 0x1.3ffffep+2f},   // 4.99999952
        {10.0f, 180.0f, -10.0f},
        {-2.5f, 30.0f, -0x1.1520ccp+1f},  // -2.16506338
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.ycsail0) + " at heel " + std::to_string(row.heel));
        float got = casegen::heeled_sail_centre_y(row.ycsail0, row.heel);
        EXPECT_EQ(bits(got), bits(row.want));
    }
}

}  // namespace
}  // namespace casegen::testing
