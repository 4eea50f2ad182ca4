// The run plan as data: which runs, in which order, of which kind, with which
// modes, directories, components and conditions. No file is written.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plan/case_matrix.hpp"
#include "plan/run_plan.hpp"
#include "support/run_program.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

// The order is hull, keel, bulb, wing, frud, rudr, surf, so only frud is absent. Keel and rudr
// allow set follow-ups, and bulb and wing allow the upright one, so both kinds can appear in plans
// made with these flags.
constexpr LConst fixed_flags{true, true, true, true, false, true, true};

// One line per run: name, kind, nside, ileak, dataset directory, restart,
// the run it continues from, and the condition names.
Lines summary(const RunPlan& plan) {
    Lines lines;
    for (const PlannedRun& run : plan.runs) {
        std::string line = run.name + " " + std::string(kind_name(run.kind)) + " nside " +
                           std::to_string(run.nside()) + " ileak " + std::to_string(run.ileak()) + " " +
                           run.dataset_directory + (run.deck_restart() ? " deck-restart" : " none");
        // The base run is held as an index into the same plan's runs, so it must be looked up in
        // the plan the run belongs to or in a copy of it.
        if (run.base_run) line += " after " + plan.runs[*run.base_run].name;
        line += ":";
        for (const PlannedCondition& c : plan.conditions(run)) line += " [" + c.name + "]";
        lines.push_back(line);
    }
    return lines;
}

TEST(RunPlan, BuiltInMatrixGivesTheTwelveRuns) {
    // Nine set runs and three follow-ups: only the first set of a group, the one named a00, is
    // followed by a w run, and that run comes directly after its base. A follow-up has one
    // condition, whose name joins its own name and that of the base condition it continues from.
    RunPlan plan = plan_runs(*built_in_matrix(), fixed_flags);
    EXPECT_EQ(summary(plan),
              (Lines{"r00a00 base nside 2 ileak 0 ../r00a00 deck-restart: [r00000a00] [r00040a00] "
                     "[r00060a00] [r00080a00] [r00090a00] [r00100a00] [r00110a00] [r00120a00] "
                     "[r00140a00] [r00160a00]",
                     "w00a00 follow-up nside 2 ileak 1 ../r00a00 none after r00a00: [w00000a00 r00000a00]",
                     "r10a00 base nside 2 ileak 0 ../r10a00 deck-restart: [r10000a00] [r10040a00] "
                     "[r10060a00] [r10080a00] [r10090a00] [r10100a00] [r10120a00]",
                     "w10a00 follow-up nside 2 ileak 1 ../r10a00 none after r10a00: [w10000a00 r10000a00]",
                     "r10r01 base nside 2 ileak 0 ../r10r01 deck-restart: [r10000r01] [r10080r01] "
                     "[r10090r01] [r10100r01] [r10120r01]",
                     "r10r02 base nside 2 ileak 0 ../r10r02 deck-restart: [r10000r02] [r10080r02] "
                     "[r10090r02] [r10100r02] [r10120r02]",
                     "r10r03 base nside 2 ileak 0 ../r10r03 deck-restart: [r10000r03] [r10080r03] "
                     "[r10090r03] [r10100r03] [r10120r03]",
                     "r20a00 base nside 2 ileak 0 ../r20a00 deck-restart: [r20000a00] [r20040a00] "
                     "[r20060a00] [r20080a00] [r20090a00] [r20100a00] [r20120a00]",
                     "w20a00 follow-up nside 2 ileak 1 ../r20a00 none after r20a00: [w20000a00 r20000a00]",
                     "r20r01 base nside 2 ileak 0 ../r20r01 deck-restart: [r20000r01] [r20080r01] "
                     "[r20090r01] [r20100r01] [r20120r01]",
                     "r20r02 base nside 2 ileak 0 ../r20r02 deck-restart: [r20000r02] [r20080r02] "
                     "[r20090r02] [r20100r02] [r20120r02]",
                     "r20r03 base nside 2 ileak 0 ../r20r03 deck-restart: [r20000r03] [r20080r03] "
                     "[r20090r03] [r20100r03] [r20120r03]"}));
    // Set runs see the flags as given.
    for (const PlannedRun& run : plan.runs) EXPECT_EQ(run.components.lrudr, true) << run.name;
}

// A plan is a value: a copy, or a plan moved out of, keeps every run and
// condition after the plan it came from is gone (AddressSanitizer sees a
// condition read from a freed plan), and a run copied out of its plan
// finds its conditions in any copy of that plan.
TEST(RunPlan, CopiesAndMovesOutliveTheirSource) {
    const Lines expected = summary(plan_runs(*built_in_matrix(), fixed_flags));
    // Declared outside the block so that they outlive the plan they are filled from; the checks
    // below it then run when that plan no longer exists.
    RunPlan copied;
    RunPlan moved;
    PlannedRun run_copy;
    {
        RunPlan source = plan_runs(*built_in_matrix(), fixed_flags);
        copied = source;
        // Run 2 is r10a00, the first run of the second group. Its conditions do not start at the
        // front of the plan's store, so a lookup that ignored the run's own position would return
        // r00000a00 instead of r10000a00.
        run_copy = source.runs[2];
        RunPlan other = source;
        moved = std::move(other);
    }
    EXPECT_EQ(summary(copied), expected);
    EXPECT_EQ(summary(moved), expected);
    ASSERT_EQ(copied.conditions(run_copy).size(), 7U);
    EXPECT_EQ(copied.conditions(run_copy).front().name, "r10000a00");
    copied = moved;  // assigned over a plan that held runs already
    EXPECT_EQ(summary(copied), expected);
}

TEST(RunPlan, ConditionValuesOfASetRunAndItsFollowUp) {
    RunPlan plan = plan_runs(*built_in_matrix(), fixed_flags);
    // r10r03: group 2, set 4 (yaw 4, dkeel 5, drudr 4); 8 knots is 4.115528 m/s.
    const PlannedRun& r10r03 = plan.runs[6];
    // The runs are picked by index, so the name is asserted first; if the plan's order changes,
    // the test stops here instead of comparing the values of another run.
    ASSERT_EQ(r10r03.name, "r10r03");
    const PlannedCondition& c = plan.conditions(r10r03)[1];
    EXPECT_EQ(c.knots, 8.0f);
    // The comparison is exact, so the plan must do this same single-precision multiplication by
    // 0.514441f; a product formed in double or with a longer factor could differ in its last bit.
    EXPECT_EQ(c.speed, 8.0f * 0.514441f);
    EXPECT_EQ(c.heel, 10.0f);
    EXPECT_EQ(c.yaw, 4.0f);
    EXPECT_EQ(c.dkeel, 5.0f);
    EXPECT_EQ(c.drudr, 4.0f);
    // The follow-up carries its base run's first condition, speed 0.0.
    const PlannedRun& w20a00 = plan.runs[8];
    ASSERT_EQ(w20a00.name, "w20a00");
    EXPECT_EQ(plan.conditions(w20a00)[0].speed, 0.0f);
    EXPECT_EQ(plan.conditions(w20a00)[0].heel, 20.0f);
}

// ku 6.0 and 7.5 knots; one group at heel 9.5 whose first set is empty and
// whose second set holds 7.25 knots.
std::unique_ptr<CaseMatrix> upright_matrix() {
    // The plain arrays count from 0, while ncond(set, group) and speedm(condition, set, group)
    // count from 1. So heelg[0] and nset[0] belong to the same group as ncond(2, 1) and speedm(1,
    // 2, 1).
    auto m = empty_matrix();
    m->nku = 2;
    m->spdku[0] = 6.0f;
    m->spdku[1] = 7.5f;
    m->heelg[0] = 9.5f;
    m->nset[0] = 2;
    m->ncond(1, 1) = 0;
    m->ncond(2, 1) = 1;
    m->speedm(1, 2, 1) = 7.25f;
    return m;
}

TEST(RunPlan, UprightRunsComeFirstWithoutFrudAndRudr) {
    RunPlan plan = plan_runs(*upright_matrix(), fixed_flags);
    // The heel of 9.5 rounds to tag 10 and 7.25 knots to 073. The one set run is r10r01 because a
    // set keeps the suffix of its place in the group even when the set before it is empty; with no
    // a00 run there is no w run either.
    EXPECT_EQ(summary(plan), (Lines{"ku upright nside 1 ileak 0 ../ku deck-restart: [ku060] [ku075]",
                                    "nu upright follow-up nside 1 ileak 1 ../ku none after ku: [nu060 ku060]",
                                    "r10r01 base nside 2 ileak 0 ../r10r01 deck-restart: [r10073r01]"}));
    EXPECT_EQ(plan.conditions(plan.runs[0])[0].speed, 6.0f * 0.514441f);
    EXPECT_EQ(plan.conditions(plan.runs[1])[0].speed, 6.0f * 0.514441f);
    for (int k : {0, 1}) {
        EXPECT_FALSE(plan.runs[k].components.lfrud);
        EXPECT_FALSE(plan.runs[k].components.lrudr);
        EXPECT_TRUE(plan.runs[k].components.lbulb);
    }
    // Leaving out rudr is confined to the two upright runs; the set run planned after them from
    // the same flags still has it.
    EXPECT_TRUE(plan.runs[2].components.lrudr);
}

TEST(RunPlan, FollowUpRunsNeedTheirComponents) {
    struct Case {
        const char* what;
        LConst flags;
        Lines runs;
    };
    // The set run is the same in both cases, since its group has no first-set run that could bring
    // a follow-up. Only the presence of nu depends on the flags here.
    const Case cases[] = {
        {"no bulb, no wing: no nu", {true, true, false, false, false, true, true},
         {"ku upright nside 1 ileak 0 ../ku deck-restart: [ku060] [ku075]",
          "r10r01 base nside 2 ileak 0 ../r10r01 deck-restart: [r10073r01]"}},
        {"wing alone keeps nu", {true, false, false, true, false, false, true},
         {"ku upright nside 1 ileak 0 ../ku deck-restart: [ku060] [ku075]",
          "nu upright follow-up nside 1 ileak 1 ../ku none after ku: [nu060 ku060]",
          "r10r01 base nside 2 ileak 0 ../r10r01 deck-restart: [r10073r01]"}},
    };
    for (const Case& c : cases) EXPECT_EQ(summary(plan_runs(*upright_matrix(), c.flags)), c.runs) << c.what;

    // Without keel, frud and rudr no set follow-up; frud alone brings it back.
    auto m = built_in_matrix();
    // Bulb and wing are present but do not count for set runs, so the three w runs drop out and 12
    // runs become 9.
    LConst none{true, false, true, true, false, false, true};
    EXPECT_EQ(plan_runs(*m, none).runs.size(), 9u);
    LConst frud{true, false, false, false, true, false, true};
    EXPECT_EQ(plan_runs(*m, frud).runs.size(), 12u);
}

TEST(RunPlan, EmptyMatrixPlansNothing) {
    EXPECT_TRUE(plan_runs(*empty_matrix(), fixed_flags).runs.empty());
}

TEST(RunPlan, ConditionsBeyondTheStoreAreNotPlanned) {
    auto m = empty_matrix();
    m->nset[3] = 1;
    m->heelg[3] = 30.0f;
    // A set holds at most 100 conditions, so a count of 150 has to be cut to 100 by the planner.
    // The empty groups 1 to 3 give no runs.
    m->ncond(1, 4) = 150;  // reads on into the next set's cells
    RunPlan plan = plan_runs(*m, fixed_flags);
    // The two runs are r30a00 and its follow-up. The size is asserted because the lines below
    // index into the runs.
    ASSERT_EQ(plan.runs.size(), 2u);
    EXPECT_EQ(plan.runs[0].condition_count, 100u);
    EXPECT_EQ(plan.runs[0].name, "r30a00");
}

// Appends a set of the given speeds to group g.
void add_set(CaseMatrix& m, std::int32_t g, float heel, const std::vector<float>& speeds) {
    // The heel belongs to the whole group and is overwritten on each call, so calls for one group
    // must pass the same heel. The group number g counts from 1.
    m.heelg[g - 1] = heel;
    // Raising the count first yields the new set's number, also counted from 1. An empty list of
    // speeds still takes a number, which is how the tests make an empty set in the middle or at
    // the front of a group.
    std::int32_t s = ++m.nset[g - 1];
    m.ncond(s, g) = static_cast<std::int32_t>(speeds.size());
    for (std::int32_t c = 1; c <= m.ncond(s, g); ++c) m.speedm(c, s, g) = speeds[static_cast<std::size_t>(c - 1)];
}

Lines run_names(const RunPlan& plan) {
    Lines names;
    for (const PlannedRun& run : plan.runs) names.push_back(run.name);
    return names;
}

TEST(RunPlan, EmptySetsAndGroupsGiveNoRuns) {
    auto m = empty_matrix();
    // The empty set uses up the a00 suffix, so the next two sets become r01 and r02 rather than
    // moving up. Group 3 follows an empty group 2 and is still reached: a group without sets is
    // passed over and does not end the plan.
    add_set(*m, 1, 5.0f, {});
    add_set(*m, 1, 5.0f, {5.0f, 6.0f});
    add_set(*m, 1, 5.0f, {7.0f});
    add_set(*m, 3, 15.0f, {8.0f});  // group 2 has no sets at all
    // Group 1's first set is empty: no a00 run and so no follow-up.
    EXPECT_EQ(summary(plan_runs(*m, fixed_flags)),
              (Lines{"r05r01 base nside 2 ileak 0 ../r05r01 deck-restart: [r05050r01] [r05060r01]",
                     "r05r02 base nside 2 ileak 0 ../r05r02 deck-restart: [r05070r02]",
                     "r15a00 base nside 2 ileak 0 ../r15a00 deck-restart: [r15080a00]",
                     "w15a00 follow-up nside 2 ileak 1 ../r15a00 none after r15a00: [w15080a00 r15080a00]"}));
}

TEST(RunPlan, SpeedAndHeelTagsRoundHalvesAwayFromZero) {
    auto m = empty_matrix();
    // 7.25 knots is 72.5 tenths and gives 073, where rounding halves to even would give 072. 0.04
    // knots rounds to 000 and so shares its name with 0.0: the planner keeps both conditions and
    // does not refuse the repeated name.
    add_set(*m, 1, 9.5f, {7.25f, 0.0f, 6.0f, 16.0f, 0.04f, 9.99f});
    add_set(*m, 2, 0.0f, {6.0f});
    // The heels 4.5 and 30.5 tell the rounding rules apart: they give 05 and 31, but halves to
    // even would give 04 and 30. The 20.49 below stays just under the half and gives 20.
    add_set(*m, 3, 4.5f, {6.0f});
    add_set(*m, 4, 20.49f, {6.0f});
    add_set(*m, 5, 30.5f, {6.0f});
    const RunPlan plan = plan_runs(*m, fixed_flags);
    EXPECT_EQ(run_names(plan), (Lines{"r10a00", "w10a00", "r00a00", "w00a00", "r05a00", "w05a00", "r20a00", "w20a00",
                                      "r31a00", "w31a00"}));
    Lines names;
    for (const PlannedCondition& c : plan.conditions(plan.runs[0])) names.push_back(c.name);
    EXPECT_EQ(names, (Lines{"r10073a00", "r10000a00", "r10060a00", "r10160a00", "r10000a00", "r10100a00"}));
    // The follow-up continues from its base run's first condition.
    ASSERT_EQ(plan.runs[1].condition_count, 1u);
    EXPECT_EQ(plan.conditions(plan.runs[1])[0].name, "w10073a00 r10073a00");
}

TEST(RunPlan, UprightRunsLeaveOutFrudAndRudrOnlyForThemselves) {
    constexpr LConst all{true, true, true, true, true, true, true};
    auto m = empty_matrix();
    m->nku = 1;
    m->spdku[0] = 6.0f;
    add_set(*m, 1, 0.0f, {6.0f});
    // The group has heel 0.0, so its runs are upright in the physical sense too, yet they keep
    // frud and rudr. What decides is whether a run comes from the upright speeds or from a set,
    // not its heel.
    const RunPlan plan = plan_runs(*m, all);
    ASSERT_EQ(run_names(plan), (Lines{"ku", "nu", "r00a00", "w00a00"}));
    for (std::size_t k = 0; k < plan.runs.size(); ++k) {
        const LConst& c = plan.runs[k].components;
        // This relies on the order asserted just above, where ku and nu are the first two runs.
        const bool upright = k < 2;
        EXPECT_EQ(c.lfrud, !upright) << plan.runs[k].name;
        EXPECT_EQ(c.lrudr, !upright) << plan.runs[k].name;
        EXPECT_TRUE(c.lhull && c.lkeel && c.lbulb && c.lwing && c.lsurf) << plan.runs[k].name;
    }
    // The plan's own flags stay as given.
    EXPECT_TRUE(plan.components.lfrud);
}

// A set follow-up needs keel, frud or rudr; the upright follow-up (nu) needs
// bulb or wing.
TEST(RunPlan, WhichComponentsBringAFollowUp) {
    struct Case {
        const char* what;
        LConst flags;  // hull, keel, bulb, wing, frud, rudr, surf
        Lines runs;
    };
    // The base runs ku and r00a00 stay in every case, even with nothing present; the flags decide
    // only about nu and w00a00. Keel, frud and rudr are each tried alone, as are bulb and wing, so
    // a condition that wrongly asked for two of them together would fail.
    const Case cases[] = {
        {"no keel, frud or rudr", {true, false, true, true, false, false, true}, {"ku", "nu", "r00a00"}},
        {"nothing present", {false, false, false, false, false, false, false}, {"ku", "r00a00"}},
        {"keel only", {false, true, false, false, false, false, false}, {"ku", "r00a00", "w00a00"}},
        {"frud only", {false, false, false, false, true, false, false}, {"ku", "r00a00", "w00a00"}},
        {"rudr only", {false, false, false, false, false, true, false}, {"ku", "r00a00", "w00a00"}},
        {"no bulb, no wing", {true, true, false, false, true, true, true}, {"ku", "r00a00", "w00a00"}},
        {"bulb only", {false, false, true, false, false, false, false}, {"ku", "nu", "r00a00"}},
        {"wing only", {false, false, false, true, false, false, false}, {"ku", "nu", "r00a00"}},
    };
    // One matrix with an upright speed and a single filled first set serves all cases, so both
    // kinds of follow-up are possible and the flags are the only thing that varies.
    auto m = empty_matrix();
    m->nku = 1;
    m->spdku[0] = 6.0f;
    add_set(*m, 1, 0.0f, {6.0f});
    for (const Case& c : cases) EXPECT_EQ(run_names(plan_runs(*m, c.flags)), c.runs) << c.what;
}

TEST(RunPlan, NetworkNamesFollowTheComponents) {
    struct Case {
        LConst flags;
        NetworkNames names;
    };
    // Some names depend on the neighbours present. Keel becomes klbl.net when there is a bulb.
    // Bulb becomes blwg.net with a wing, whether or not there is a keel, and blkl.net with a keel
    // but no wing. Wing becomes wgbl.net only with a bulb, so keel and wing without a bulb keep
    // their plain names. An absent component has an empty name.
    const Case cases[] = {
        {{true, true, true, true, false, true, true},
         {"hull.net", "klbl.net", "blwg.net", "wgbl.net", "", "rudr.net", "surf.net"}},
        {{false, true, false, false, true, false, false}, {"", "keel.net", "", "", "frud.net", "", ""}},
        {{false, true, true, false, false, false, false}, {"", "klbl.net", "blkl.net", "", "", "", ""}},
        {{false, false, true, false, false, false, false}, {"", "", "bulb.net", "", "", "", ""}},
        {{false, false, false, true, false, false, false}, {"", "", "", "wing.net", "", "", ""}},
        {{true, true, true, true, true, true, true},
         {"hull.net", "klbl.net", "blwg.net", "wgbl.net", "frud.net", "rudr.net", "surf.net"}},
        {{true, true, false, true, false, false, false}, {"hull.net", "keel.net", "", "wing.net", "", "", ""}},
        {{false, false, true, true, false, false, false}, {"", "", "blwg.net", "wgbl.net", "", "", ""}},
        {{false, false, false, false, true, true, false}, {"", "", "", "", "frud.net", "rudr.net", ""}},
        {{false, false, false, false, false, false, false}, {"", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        NetworkNames n = network_names(c.flags);
        // Both sides are turned into lists in one field order, so a failure prints all seven names
        // together.
        EXPECT_EQ((Lines{n.hull, n.keel, n.bulb, n.wing, n.frud, n.rudr, n.surf}),
                  (Lines{c.names.hull, c.names.keel, c.names.bulb, c.names.wing, c.names.frud,
                         c.names.rudr, c.names.surf}));
    }
}

}  // namespace
}  // namespace casegen::testing
