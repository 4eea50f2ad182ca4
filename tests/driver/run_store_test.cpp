// The writers keep one store for every run: a store filled for one run must
// hold nothing of the run it held before, above all not that run's condition
// names beyond the new run's last condition.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "driver/run_store.hpp"
#include "store/parameter_store.hpp"

namespace casegen::testing {
namespace {

// A deck whose every condition name and text says where it came from.
std::unique_ptr<Store> marked_deck() {
    auto deck = std::make_unique<Store>();
    CConst& c = deck->cconst;
    c.title = "deck title";
    c.netdir = "deck networks";
    c.rstdir = "deck restart";
    for (std::int32_t j = 1; j <= max_conditions; ++j) c.cndnam(j) = "deck name " + std::to_string(j);
    RConst& r = deck->rconst;
    for (std::int32_t j = 1; j <= max_conditions; ++j) r.speed(j) = r.yaw(j) = r.sink(j) = -1.0f * static_cast<float>(j);
    deck->iconst.nrcond = 77;
    return deck;
}

PlannedRun run_of(const std::string& name, RunKind kind, int conditions, float yaw) {
    PlannedRun run;
    run.name = name;
    run.kind = kind;
    run.dataset_directory = name + "/data";
    run.components = {true, kind == RunKind::base, true, false, true, kind == RunKind::base, false};
    for (int j = 0; j < conditions; ++j) {
        PlannedCondition c;
        c.name = name + "k" + std::to_string(j);
        c.knots = c.speed = static_cast<float>(j) * 0.5f;
        c.heel = 12.0f;
        c.yaw = yaw;
        c.dkeel = 1.0f;
        c.drudr = 2.0f;
        run.conditions.push_back(c);
    }
    return run;
}

void expect_same_store(const Store& a, const Store& b) {
    EXPECT_EQ(std::memcmp(&a.iconst, &b.iconst, sizeof a.iconst), 0);
    EXPECT_EQ(std::memcmp(&a.rconst, &b.rconst, sizeof a.rconst), 0);
    EXPECT_EQ(std::memcmp(&a.cconst, &b.cconst, sizeof a.cconst), 0);
    const LConst& l = a.lconst;
    const LConst& m = b.lconst;
    EXPECT_TRUE(l.lhull == m.lhull && l.lkeel == m.lkeel && l.lbulb == m.lbulb && l.lwing == m.lwing &&
                l.lfrud == m.lfrud && l.lrudr == m.lrudr && l.lsurf == m.lsurf);
}

TEST(RunStore, RefilledStoreEqualsAFreshOneWhateverRunItHeld) {
    const auto deck = marked_deck();
    const NetworkNames networks{"h", "k", "b", "w", "f", "r", "s"};
    // From more conditions to fewer, to none, and back; base and follow-up.
    const PlannedRun runs[] = {run_of("r00a01", RunKind::base, 100, 3.0f), run_of("r00a02", RunKind::base, 3, 4.0f),
                               run_of("w00a00", RunKind::follow_up, 0, 0.0f),
                               run_of("r10a01", RunKind::base, 57, 5.0f)};
    RunStoreFiller reused(std::make_unique<Store>(*deck));
    for (const PlannedRun& run : runs) {
        SCOPED_TRACE(run.name);
        expect_same_store(reused.fill(run, networks), *make_run_store(*deck, run, networks));
    }
    // The writers' filler: names long then short then long again, fewer
    // conditions then more, come to the same stores.
    const std::string long_name(120, 'x');
    const PlannedRun sequence[] = {run_of(long_name, RunKind::base, 100, 3.0f), run_of("r00a02", RunKind::base, 100, 4.0f),
                                   run_of("r", RunKind::base, 30, 1.0f), run_of("w00a00", RunKind::follow_up, 0, 0.0f),
                                   run_of(long_name + long_name, RunKind::base, 57, 5.0f),
                                   run_of("r10a01", RunKind::base, 100, 5.0f)};
    RunStoreFiller filler(std::make_unique<Store>(*deck));
    for (const PlannedRun& run : sequence) {
        SCOPED_TRACE(run.name.size());
        expect_same_store(filler.fill(run, networks), *make_run_store(*deck, run, networks));
    }
    // After the run of 3: the deck's own names from the fourth on.
    const Store& after_three = reused.fill(runs[1], networks);
    EXPECT_EQ(after_three.cconst.cndnam(3).trimmed(), "r00a02k2");
    EXPECT_EQ(after_three.cconst.cndnam(4).trimmed(), "deck name 4");
    EXPECT_EQ(after_three.rconst.speed(4), -4.0f);
    EXPECT_EQ(after_three.iconst.nrcond, 3);
}

}  // namespace
}  // namespace casegen::testing
