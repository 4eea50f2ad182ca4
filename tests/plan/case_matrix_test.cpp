// The built-in case matrix: its content, the cells it leaves alone and the
// column-major layout that follows the dimensions handed to setmat.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plan/case_matrix.hpp"
#include "support/run_program.hpp"

namespace casegen::testing {
namespace {

// Yaw, dkeel and drudr are single values because they hold for every condition of a set; only the
// speed changes from one condition to the next. The length of speeds doubles as the expected
// condition count.
struct ExpectedSet {
    std::int32_t group, set;
    float heel;
    std::vector<float> speeds;  // knots, conditions 1..n
    float yaw, dkeel, drudr;
};

// The nine sets of the built-in matrix, in walking order.
const std::vector<ExpectedSet> built_in_sets = {
    {1, 1, 0.0f, {0.0f, 4.0f, 6.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 14.0f, 16.0f}, 0.0f, 0.0f, 0.0f},
    {2, 1, 10.0f, {0.0f, 4.0f, 6.0f, 8.0f, 9.0f, 10.0f, 12.0f}, 0.0f, 0.0f, 0.0f},
    {2, 2, 10.0f, {0.0f, 8.0f, 9.0f, 10.0f, 12.0f}, 0.0f, 5.0f, 0.0f},
    {2, 3, 10.0f, {0.0f, 8.0f, 9.0f, 10.0f, 12.0f}, 2.0f, 5.0f, 2.0f},
    {2, 4, 10.0f, {0.0f, 8.0f, 9.0f, 10.0f, 12.0f}, 4.0f, 5.0f, 4.0f},
    {3, 1, 20.0f, {0.0f, 4.0f, 6.0f, 8.0f, 9.0f, 10.0f, 12.0f}, 0.0f, 0.0f, 0.0f},
    {3, 2, 20.0f, {0.0f, 8.0f, 9.0f, 10.0f, 12.0f}, 0.0f, 5.0f, 0.0f},
    {3, 3, 20.0f, {0.0f, 8.0f, 9.0f, 10.0f, 12.0f}, 2.0f, 5.0f, 2.0f},
    {3, 4, 20.0f, {0.0f, 8.0f, 9.0f, 10.0f, 12.0f}, 4.0f, 5.0f, 4.0f},
};

// The count and the list are filled with nonzero values before setmat runs again, so the zeros
// checked below have to be written by that call and cannot be left over from earlier.
TEST(CaseMatrix, UprightSpeedListIsEmpty) {
    auto m = built_in_matrix();
    m->nku = -1;
    for (float& s : m->spdku) s = 9.0f;
    setmat(*m);
    EXPECT_EQ(m->nku, 0);
    for (std::int32_t k = 0; k < CaseMatrix::maxcond; ++k) EXPECT_EQ(m->spdku[k], 0.0f) << "entry " << k + 1;
}

// Groups form the outer loop and sets the inner one, and next moves through built_in_sets in step
// with them, so a set that is missing, added or out of order shows up as a mismatch.
TEST(CaseMatrix, WalkingTheGroupsYieldsTheNineSetsInTableOrder) {
    auto m = built_in_matrix();
    std::size_t next = 0;
    std::int32_t conditions = 0;
    for (std::int32_t g = 1; g <= CaseMatrix::maxgroup; ++g) {
        for (std::int32_t s = 1; s <= m->nset[g - 1]; ++s) {
            // This has to be an ASSERT: an extra set would otherwise index past the end of the
            // table on the next line.
            ASSERT_LT(next, built_in_sets.size()) << "extra set " << s << " of group " << g;
            const ExpectedSet& e = built_in_sets[next++];
            SCOPED_TRACE(::testing::Message() << "group " << g << " set " << s);
            EXPECT_EQ(g, e.group);
            EXPECT_EQ(s, e.set);
            EXPECT_EQ(m->heelg[g - 1], e.heel);
            // A fatal check again, since the loop below reads e.speeds up to the matrix's own
            // count.
            ASSERT_EQ(m->ncond(s, g), static_cast<std::int32_t>(e.speeds.size()));
            for (std::int32_t c = 1; c <= m->ncond(s, g); ++c) {
                // Exact comparison is fine here because all the table values are small whole
                // numbers, which a float holds exactly.
                EXPECT_EQ(m->speedm(c, s, g), e.speeds[static_cast<std::size_t>(c - 1)]) << "condition " << c;
                EXPECT_EQ(m->yawm(c, s, g), e.yaw) << "condition " << c;
                EXPECT_EQ(m->dkeelm(c, s, g), e.dkeel) << "condition " << c;
                EXPECT_EQ(m->drudrm(c, s, g), e.drudr) << "condition " << c;
                ++conditions;
            }
        }
    }
    // The loop stops by itself only on surplus sets; this catches a walk that ended too early.
    EXPECT_EQ(next, 9u);
    // Group 1 gives 10 conditions, groups 2 and 3 give 7 + 5 + 5 + 5 = 22 each, so 10 + 22 + 22 =
    // 54.
    EXPECT_EQ(conditions, 54);
    const std::int32_t nset[3] = {1, 4, 4};
    for (std::int32_t g = 1; g <= CaseMatrix::maxgroup; ++g) {
        EXPECT_EQ(m->nset[g - 1], g <= 3 ? nset[g - 1] : 0) << "group " << g;
        if (g > 3) {
            EXPECT_EQ(m->heelg[g - 1], 0.0f) << "group " << g;
        }
    }
}

TEST(CaseMatrix, CellsBeyondTheUsedSetsAndConditionsReadZero) {
    auto m = built_in_matrix();
    std::int32_t nonzero_sets = 0;
    std::int32_t nonzero_conditions = 0;
    for (std::int32_t g = 1; g <= CaseMatrix::maxgroup; ++g) {
        for (std::int32_t s = 1; s <= CaseMatrix::maxset; ++s) {
            const bool set_used = s <= m->nset[g - 1];
            if (!set_used && m->ncond(s, g) != 0) ++nonzero_sets;
            // An unused set counts as having no conditions, so its cells are checked from
            // condition 1; a used set with 5 conditions is checked from condition 6.
            const std::int32_t used = set_used ? m->ncond(s, g) : 0;
            for (std::int32_t c = used + 1; c <= CaseMatrix::maxcond; ++c) {
                if (m->speedm(c, s, g) != 0.0f || m->yawm(c, s, g) != 0.0f || m->dkeelm(c, s, g) != 0.0f ||
                    m->drudrm(c, s, g) != 0.0f)
                    ++nonzero_conditions;
            }
        }
    }
    EXPECT_EQ(nonzero_sets, 0);
    EXPECT_EQ(nonzero_conditions, 0);
}

// setmat with small dimensions of its own, every cell primed with a value
// that setmat never writes: the written cells sit where the dimensions put
// them, and no other cell changes.
TEST(CaseMatrix, LayoutFollowsTheDimensionsPassedWithMaxgroupSecond) {
    // The three sizes differ from one another and exceed the 10 conditions, 3 groups and 4 sets in
    // use. Swapping maxgroup and maxset would change the group stride from 12 * 6 = 72 to 12 * 5 =
    // 60 and move the cells of groups 2 and 3.
    constexpr std::int32_t maxcond = 12, maxgroup = 5, maxset = 6;
    constexpr float primed = -7.0f;
    constexpr std::int32_t primed_count = -7;
    std::int32_t nku = primed_count;
    std::vector<float> spdku(maxcond, primed), heelg(maxgroup, primed);
    std::vector<std::int32_t> nset(maxgroup, primed_count), ncond(maxset * maxgroup, primed_count);
    const std::size_t cells = maxcond * maxset * maxgroup;
    std::vector<float> speedm(cells, primed), yawm(cells, primed), dkeelm(cells, primed), drudrm(cells, primed);

    setmat(maxcond, maxgroup, maxset, nku, spdku.data(), nset.data(), ncond.data(), heelg.data(), speedm.data(),
           yawm.data(), dkeelm.data(), drudrm.data());

    EXPECT_EQ(nku, 0);
    EXPECT_EQ(spdku, std::vector<float>(maxcond, 0.0f));
    EXPECT_EQ(nset, (std::vector<std::int32_t>{1, 4, 4, 0, 0}));
    // Groups 4 and 5 get a set count of zero but keep their primed heel: setmat clears nset there
    // and leaves heelg alone.
    EXPECT_EQ(heelg, (std::vector<float>{0.0f, 10.0f, 20.0f, primed, primed}));

    // The expected arrays start out primed as well, so comparing whole vectors checks the written
    // cells and the untouched ones together.
    std::vector<std::int32_t> expected_ncond(maxset * maxgroup, primed_count);
    std::vector<float> expected_speed(cells, primed), expected_yaw(cells, primed), expected_dkeel(cells, primed),
        expected_drudr(cells, primed);
    for (const ExpectedSet& e : built_in_sets) {
        // Sets run fastest: group 3, set 4 lands at 3 + 6 * 2 = 15.
        expected_ncond[static_cast<std::size_t>((e.set - 1) + maxset * (e.group - 1))] =
            static_cast<std::int32_t>(e.speeds.size());
        for (std::size_t c = 1; c <= e.speeds.size(); ++c) {
            // Conditions run fastest, then sets, then groups: condition 5 of group 3, set 4 lands
            // at 4 + 12 * 3 + 72 * 2 = 184.
            std::size_t at = (c - 1) + maxcond * static_cast<std::size_t>(e.set - 1) +
                             maxcond * maxset * static_cast<std::size_t>(e.group - 1);
            expected_speed[at] = e.speeds[c - 1];
            expected_yaw[at] = e.yaw;
            expected_dkeel[at] = e.dkeel;
            expected_drudr[at] = e.drudr;
        }
    }
    EXPECT_EQ(ncond, expected_ncond);
    EXPECT_EQ(speedm, expected_speed);
    EXPECT_EQ(yawm, expected_yaw);
    EXPECT_EQ(dkeelm, expected_dkeel);
    EXPECT_EQ(drudrm, expected_drudr);
}

// The dimensions are the smallest that hold the built-in matrix, so clearing the set counts from
// group 4 onward must do nothing; a write there would run past the end of nset.
TEST(CaseMatrix, ThreeGroupsLeaveNoGroupToClear) {
    constexpr std::int32_t maxcond = 10, maxgroup = 3, maxset = 4;
    std::int32_t nku = 5;
    std::vector<float> spdku(maxcond, 1.0f), heelg(maxgroup);
    // These vectors start at zero, unlike the primed ones above, so cells that setmat leaves alone
    // read zero below.
    std::vector<std::int32_t> nset(maxgroup), ncond(maxset * maxgroup);
    const std::size_t cells = maxcond * maxset * maxgroup;
    std::vector<float> speedm(cells), yawm(cells), dkeelm(cells), drudrm(cells);
    setmat(maxcond, maxgroup, maxset, nku, spdku.data(), nset.data(), ncond.data(), heelg.data(), speedm.data(),
           yawm.data(), dkeelm.data(), drudrm.data());
    EXPECT_EQ(nku, 0);
    EXPECT_EQ(nset, (std::vector<std::int32_t>{1, 4, 4}));
    // Four entries per group: group 1 uses only its first, and the three zeros after it are the
    // vector's initial values.
    EXPECT_EQ(ncond, (std::vector<std::int32_t>{10, 0, 0, 0, 7, 5, 5, 5, 7, 5, 5, 5}));
    // Condition 5 of group 3, set 4 at (5-1) + 10*(4-1) + 40*(3-1); group 1,
    // set 1, condition 10 fills the first set's column to the end.
    EXPECT_EQ(speedm[114], 12.0f);
    EXPECT_EQ(yawm[114], 4.0f);
    // The next cell is condition 6 of the same set, one past its five conditions.
    EXPECT_EQ(speedm[115], 0.0f);
    EXPECT_EQ(speedm[9], 16.0f);
}

}  // namespace
}  // namespace casegen::testing
