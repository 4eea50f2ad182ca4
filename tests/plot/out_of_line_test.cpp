// Which values of a plan are out of line: the odd one out of a run whose
// other conditions agree, and a value far outside the plan's bulk.
#include "plot/out_of_line.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace casegen::testing
