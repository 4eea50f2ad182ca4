// The store of one run: the deck's values, the run's modes, conditions,
// directories and components, and the per-run defaults over all of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/run_store.hpp"
#include "store/parameter_store.hpp"

namespace casegen::testing {
namespace {

// The texts start with "deck" so that a check can tell a value kept from the deck from one the run
// puts in, as with "deck restart" against "none".
Store deck() {
    Store deck;
    deck.cconst.title = "deck title";
    deck.cconst.netdir = "deck networks";
    deck.run.rstdir = "deck restart";
    deck.rconst.sref = 12.5f;
    return deck;
}

std::vector<PlannedCondition> conditions_of(const std::string& run, int count) {
    std::vector<PlannedCondition> conditions;
    for (int j = 0; j < count; ++j)
        conditions.push_back({run + "k" + std::to_string(j), 1.0f, static_cast<float>(j) * 0.5f, 12.0f, 3.0f, 1.0f, 2.0f});
    return conditions;
}

PlannedRun run_of(const std::string& name, RunKind kind) {
    PlannedRun run;
    run.name = name;
    run.kind = kind;
    run.dataset_directory = "../" + name;
    // The list is positional. Its second and sixth flags follow the kind, and the test sees this
    // as lkeel true for the base run and false for the follow-up.
    run.components = {true, kind == RunKind::base, true, false, true, kind == RunKind::base, false};
    return run;
}

TEST(RunStore, TheRunsModesConditionsAndDirectoriesOverTheDecksValues) {
    const NetworkNames networks{"h", "k", "b", "w", "f", "r", "s"};
    const std::vector<PlannedCondition> conditions = conditions_of("r10a00", 3);
    const Store base = make_run_store(deck(), run_of("r10a00", RunKind::base), conditions, networks);
    EXPECT_EQ(base.iconst.nside, 2);
    EXPECT_EQ(base.iconst.ileak, 0);
    EXPECT_EQ(base.iconst.ifloat, 1);  // a default that follows the kind
    EXPECT_EQ(base.rconst.sref, 12.5f);
    EXPECT_EQ(base.cconst.title.trimmed(), "deck title");
    EXPECT_EQ(base.cconst.nethl.trimmed(), "h");
    EXPECT_TRUE(base.lconst.lkeel);
    EXPECT_EQ(base.run.datdir.trimmed(), "../r10a00");
    EXPECT_EQ(base.run.rstdir.trimmed(), "deck restart");
    // An ASSERT, because conditions[2] below needs three entries to exist.
    ASSERT_EQ(base.run.nrcond(), 3);
    EXPECT_EQ(base.run.conditions[2].name, "r10a00k2");
    EXPECT_EQ(base.run.conditions[2].speed, 1.0f);
    // The numbers conditions_of gives for j = 2 are 1, 1, 12, 3, 1 and 2, so this zero cannot be a
    // planned value that landed in the wrong field.
    EXPECT_EQ(base.run.conditions[2].sink, 0.0f);

    const Store follow_up = make_run_store(deck(), run_of("ku", RunKind::upright_follow_up), conditions, networks);
    EXPECT_EQ(follow_up.iconst.nside, 1);
    EXPECT_EQ(follow_up.iconst.ileak, 1);
    EXPECT_EQ(follow_up.iconst.ifloat, 0);
    EXPECT_FALSE(follow_up.lconst.lkeel);
    EXPECT_EQ(follow_up.run.rstdir.trimmed(), "none");
}

TEST(RunStore, AStoreHoldsAHundredConditionsAtMost) {
    // The counts lie on both sides of the limit: 99 and 100 are kept whole, while 101 and 150 are
    // cut to 100 without a failure.
    for (const int count : {0, 99, 100, 101, 150}) {
        SCOPED_TRACE(count);
        const Store store = make_run_store(deck(), run_of("r00a00", RunKind::base), conditions_of("r", count), {});
        ASSERT_EQ(store.run.nrcond(), std::min(count, 100));
        if (count >= 100) {
            // Names count from 0, so rk99 is the hundredth. With 150 planned it shows that the
            // first hundred are kept; keeping the last hundred would end in rk149.
            EXPECT_EQ(store.run.conditions.back().name, "rk99");
        }
    }
}

}  // namespace
}  // namespace casegen::testing
