// The plan's condition memory: what fits comes from its block, what does not
// from the heap, and both are given back rightly (the sanitizer build sees a
// heap block freed twice, a block pointer freed to the heap, or a leak). A
// copy of a run owns its conditions on the heap and outlives the plan.
#include <gtest/gtest.h>

#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

#include "plan/case_matrix.hpp"
#include "plan/condition_memory.hpp"
#include "plan/run_plan.hpp"

namespace casegen {
namespace {

PlannedCondition numbered(int k) {
    return {"c" + std::to_string(k), static_cast<float>(k), 0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
}

TEST(ConditionMemory, BeyondItsRoomTheHeapTakesOver) {
    ConditionMemory memory(10 * sizeof(PlannedCondition));
    std::vector<std::pmr::vector<PlannedCondition>> runs;
    for (int r = 0; r < 4; ++r) {
        runs.emplace_back(&memory);
        runs.back().reserve(4);
        // The last run outgrows its room and moves to the heap, twice.
        for (int k = 0; k < (r == 3 ? 40 : 4); ++k) runs.back().push_back(numbered(100 * r + k));
    }
    for (int r = 0; r < 4; ++r) {
        ASSERT_EQ(runs[static_cast<std::size_t>(r)].size(), r == 3 ? 40u : 4u);
        for (std::size_t k = 0; k < runs[static_cast<std::size_t>(r)].size(); ++k) {
            const PlannedCondition& c = runs[static_cast<std::size_t>(r)][k];
            EXPECT_EQ(c.name, "c" + std::to_string(100 * r + static_cast<int>(k)));
            EXPECT_EQ(c.knots, static_cast<float>(100 * r + static_cast<int>(k)));
        }
    }
}

TEST(ConditionMemory, ACopiedRunOutlivesItsPlan) {
    std::optional<PlannedRun> copy;
    {
        const auto matrix = std::make_unique<CaseMatrix>();
        setmat(*matrix);
        const RunPlan plan = plan_runs(*matrix, LConst{true, true, true, true, false, true, true});
        for (const PlannedRun& run : plan.runs)
            if (run.name == "r10a00") copy = run;
        ASSERT_TRUE(copy);
    }
    ASSERT_GT(copy->conditions.size(), 1u);
    EXPECT_EQ(copy->conditions.front().name.substr(0, 3), "r10");
    copy->conditions.push_back(copy->conditions.front());
    EXPECT_EQ(copy->conditions.back().name, copy->conditions.front().name);
}

// A plan assigned over another lets the other's runs go before their memory
// (the sanitizer build sees a condition freed into memory already gone).
TEST(ConditionMemory, APlanAssignedOverAnotherLeavesNoRunWithoutItsMemory) {
    const auto matrix = std::make_unique<CaseMatrix>();
    setmat(*matrix);
    const LConst components{true, true, true, true, false, true, true};
    RunPlan plan = plan_runs(*matrix, components);
    const RunPlan other = plan_runs(*matrix, components);
    plan = plan_runs(*matrix, components);  // moved over
    ASSERT_EQ(plan.runs.size(), other.runs.size());
    plan = other;  // copied over
    ASSERT_EQ(plan.runs.size(), other.runs.size());
    for (std::size_t r = 0; r < plan.runs.size(); ++r) {
        ASSERT_EQ(plan.runs[r].conditions.size(), other.runs[r].conditions.size());
        for (std::size_t j = 0; j < plan.runs[r].conditions.size(); ++j)
            EXPECT_EQ(plan.runs[r].conditions[j].name, other.runs[r].conditions[j].name);
    }
}

}  // namespace
}  // namespace casegen
