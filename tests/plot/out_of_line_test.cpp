// Which values of a plan are out of line: the odd one out of a run whose
// other conditions agree, and a value far outside the plan's bulk.
#include "plot/out_of_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "plan/run_plan.hpp"
#include "support/param_names.hpp"
#include "support/run_program.hpp"

namespace casegen::testing {
namespace {

// One run at heel 10 per list of (knots, yaw) pairs.
RunPlan plan_of(const std::vector<std::vector<std::pair<float, float>>>& runs) {
    RunPlan plan;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        PlannedRun run;
        run.name = "r10r" + std::to_string(r);
        const std::size_t first = plan.condition_list.size();
        for (const auto& [knots, yaw] : runs[r]) {
            PlannedCondition c;
            c.knots = knots;
            c.heel = 10.0f;
            c.yaw = yaw;
            plan.condition_list.push_back(c);
        }
        plan.add_run(run, first);
    }
    return plan;
}

struct Found {
    std::size_t run, condition;
    Quantity quantity;
    bool operator==(const Found&) const = default;
};

struct OutOfLineCase {
    std::string name;
    std::vector<std::vector<std::pair<float, float>>> runs;
    std::vector<Found> expected;
};

class OutOfLineValuesOf : public ::testing::TestWithParam<OutOfLineCase> {};

TEST_P(OutOfLineValuesOf, Plan) {
    const RunPlan plan = plan_of(GetParam().runs);
    const OutOfLineValues out = find_out_of_line(plan);
    std::vector<Found> found;
    for (const OutOfLine& o : out.values) {
        found.push_back({o.run, o.condition, o.quantity});
        EXPECT_TRUE(out.is_out(o.run, o.condition, o.quantity));
    }
    EXPECT_EQ(found, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutOfLineValuesOf,
    ::testing::Values(
        OutOfLineCase{"yaw_sweep_is_in_line", {{{0, 0}, {8, 1}, {9, 2}, {10, 3}, {12, 4}}}, {}},
        OutOfLineCase{"one_yaw_missing_in_a_set", {{{0, 2}, {8, 2}, {9, 0}, {10, 2}, {12, 2}}}, {{0, 2, Quantity::yaw}}},
        OutOfLineCase{"first_condition_odd", {{{0, 7}, {8, 2}, {9, 2}}}, {{0, 0, Quantity::yaw}}},
        OutOfLineCase{"two_conditions_have_no_odd_one", {{{0, 2}, {8, 0}}}, {}},
        OutOfLineCase{"two_odd_ones_are_a_pattern", {{{0, 2}, {8, 0}, {9, 0}, {10, 2}}}, {}},
        // A speed in tenths of a knot among knots: far beyond the bulk.
        OutOfLineCase{"speed_far_out",
                      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {{5, 0}, {6, 0}, {7, 0}, {8, 0}, {95, 0}}},
                      {{1, 4, Quantity::speed}}},
        OutOfLineCase{"wide_but_even_speeds_in_line",
                      {{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}, {{50, 0}, {60, 0}, {70, 0}, {80, 0}, {90, 0}}},
                      {}},
        // -123456 for -12.3456 among yaw sweeps of another run.
        OutOfLineCase{"yaw_far_out",
                      {{{0, -12}, {8, -6}, {9, 0}, {10, 6}, {12, 12}}, {{0, -12}, {8, -6}, {9, -123456}, {10, 6}, {12, 12}}},
                      {{1, 2, Quantity::yaw}}}),
    NameFromText{});

TEST(OutOfLineValuesOf, BuiltInMatrixHasNone) {
    const RunPlan plan = plan_runs(*built_in_matrix(), fixed_component_flags);
    const OutOfLineValues out = find_out_of_line(plan);
    EXPECT_TRUE(out.values.empty());
    const BulkRange speeds = out.in_line[static_cast<std::size_t>(Quantity::speed)];
    EXPECT_EQ(speeds.low, 0.0f);
    EXPECT_EQ(speeds.high, 16.0f);
}

// The trimmed ends of the bulk come from bucketed selection: they must be
// the values a full ordering puts at those ranks, for values that crowd
// into one bucket, repeat, change sign, or are both zeros.
TEST(ValuesAtRanks, AreWhatOrderingPutsThere) {
    std::mt19937 random(20261218);
    const std::vector<std::vector<float>> fixed{
        {5.0f}, {-0.0f, 0.0f, -0.0f}, {2.0f, 2.0f, 2.0f, 2.0f}, {-1.0f, 3.0f, -7.5f, 0.0f, 3.0f},
        {1.0f, 1.0000001f, 1.0000002f, 0.9999999f, 1.0f}};
    std::vector<std::vector<float>> all = fixed;
    for (int n : {10, 97, 1000, 70000}) {  // the last past the width change of the digits
        std::vector<float> wide, crowded, few;
        std::uniform_real_distribution<float> spread(-1.0e6f, 1.0e6f);
        std::uniform_real_distribution<float> narrow(64.0f, 65.0f);
        std::uniform_int_distribution<int> choice(-2, 2);
        for (int k = 0; k < n; ++k) {
            wide.push_back(spread(random));
            crowded.push_back(narrow(random));
            few.push_back(static_cast<float>(choice(random)) * 0.5f);
        }
        all.insert(all.end(), {wide, crowded, few});
    }
    for (const std::vector<float>& values : all) {
        std::vector<float> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = values.size();
        for (const auto& [low, high] : {std::pair{std::size_t{0}, n - 1}, std::pair{n / 20, n - 1 - n / 20},
                                        std::pair{n / 2, n / 2}}) {
            const auto [low_value, high_value] = values_at_ranks(values, low, high);
            EXPECT_EQ(low_value, sorted[low]) << "rank " << low << " of " << n;
            EXPECT_EQ(high_value, sorted[high]) << "rank " << high << " of " << n;
        }
    }
}

}  // namespace
}  // namespace casegen::testing
