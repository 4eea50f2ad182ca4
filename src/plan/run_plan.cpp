/*
 * Turns a case matrix and the component flags into the ordered runs of a plan, each with its name,
 * directory, flags and conditions. All conditions share one list: a planning function remembers
 * the list's size, pushes a run's conditions, then calls add_run, which claims everything from
 * there to the end. Nothing else may therefore be pushed between those steps. Follow-ups refer to
 * their base run by its index in the run list, so a run must not be inserted before or moved once
 * planned.
 */
#include "plan/run_plan.hpp"

#include <algorithm>

#include "plan/run_names.hpp"

namespace casegen {

namespace {

constexpr float knots_to_metres_per_second = 0.514441f;

PlannedCondition condition(std::string name, float knots, float heel, float yaw, float dkeel,
                           float drudr) {
    return {std::move(name), knots, metres_per_second(knots), heel, yaw, dkeel, drudr};
}

// The store holds 100 conditions; a longer list is written up to there.
std::int32_t storable(std::int32_t count) { return std::min(count, max_conditions); }

// The two zeros and the nullopt hold places: add_run sets the condition range, and the planning
// functions set base_run for follow-ups.
PlannedRun run(std::string name, RunKind kind, std::string dataset_directory, const LConst& components,
               std::int32_t group = 0, std::int32_t set = 0) {
    return PlannedRun{std::move(name), kind, std::move(dataset_directory), components, 0, 0, std::nullopt, group, set};
}

// Room for every condition the plan may hold: the upright runs', each set
// run's and a follow-up's for each group.
std::size_t conditions_planned(const CaseMatrix& m) {
    // The 1 is for nu and maxgroup for one w run per group, so this is an upper bound. With 25
    // groups, two upright speeds and one set of three conditions, it gives 1 + 25 + 2 + 3 = 31.
    std::size_t count = 1 + CaseMatrix::maxgroup + static_cast<std::size_t>(std::max(storable(m.nku), 0));
    for (std::int32_t g = 1; g <= CaseMatrix::maxgroup; ++g) {
        for (std::int32_t s = 1; s <= std::min(m.nset[g - 1], CaseMatrix::maxset); ++s)
            count += static_cast<std::size_t>(std::max(storable(m.ncond(s, g)), 0));
    }
    return count;
}

// Needs at least one upright speed, since the follow-up reads the first one unconditionally.
void plan_upright_runs(RunPlan& plan, const CaseMatrix& m) {
    LConst upright = plan.components;
    upright.lfrud = upright.lrudr = false;

    const std::size_t first = plan.condition_list.size();
    for (std::int32_t j = 1; j <= storable(m.nku); ++j) {
        const float knots = m.spdku[j - 1];
        plan.condition_list.push_back(condition("ku" + speed_tag(knots), knots, 0.0f, 0.0f, 0.0f, 0.0f));
    }
    plan.add_run(run("ku", RunKind::upright, "../ku", upright), first);
    const std::size_t ku_index = plan.runs.size() - 1;

    // The upright follow-up needs a bulb or a wing to continue with.
    if (!plan.components.lbulb && !plan.components.lwing) return;
    const float knots = m.spdku[0];
    const std::string tag = speed_tag(knots);
    PlannedRun nu = run("nu", RunKind::upright_follow_up, "../ku", upright);
    nu.base_run = ku_index;
    plan.condition_list.push_back(condition("nu" + tag + " ku" + tag, knots, 0.0f, 0.0f, 0.0f, 0.0f));
    plan.add_run(std::move(nu), plan.condition_list.size() - 1);
}

void plan_set_runs(RunPlan& plan, const CaseMatrix& m) {
    const LConst& l = plan.components;
    for (std::int32_t g = 1; g <= CaseMatrix::maxgroup; ++g) {
        const float heel = m.heelg[g - 1];
        const std::string heel_text = heel_tag(heel);
        const std::int32_t sets = std::min(m.nset[g - 1], CaseMatrix::maxset);
        for (std::int32_t s = 1; s <= sets; ++s) {
            const std::int32_t count = m.ncond(s, g);
            // An empty set yields no run; if it is set 1, its group gets no follow-up either,
            // while later sets keep their own labels.
            if (count <= 0) continue;
            const std::string label = set_label(s);
            const std::string name = "r" + heel_text + label;
            const std::size_t first = plan.condition_list.size();
            // r, heel tag, speed tag, set label: each condition's speed tag
            // is put into the run's pattern.
            const std::string name_pattern = "r" + heel_text + "000" + label;
            for (std::int32_t j = 1; j <= storable(count); ++j) {
                const float knots = m.speedm(j, s, g);
                std::string condition_name = name_pattern;
                put_speed_tag(condition_name.data() + 1 + heel_text.size(), knots);
                plan.condition_list.push_back(condition(std::move(condition_name), knots, heel, m.yawm(j, s, g),
                                                       m.dkeelm(j, s, g), m.drudrm(j, s, g)));
            }
            // The first six characters are r, two heel digits and the three-character set label,
            // as in ../r10a00 for a heel of 9.5 in set 1.
            plan.add_run(run(name, RunKind::base, "../" + name.substr(0, 6), l, g, s), first);
            const std::size_t base_index = plan.runs.size() - 1;

            // The group's follow-up continues from its first set run's first
            // condition, in that run's dataset directory.
            if (s != 1 || !(l.lkeel || l.lfrud || l.lrudr)) continue;
            // A copy, because the name is changed below while the base run's condition must keep
            // its own.
            PlannedCondition continued = plan.condition_list[first];
            // Skips the leading r and takes two heel, three speed and three label characters:
            // r10073a00 gives 10073a00, and the follow-up's condition becomes w10073a00 r10073a00.
            const std::string x = continued.name.substr(1, 8);
            continued.name = "w" + x + " r" + x;
            PlannedRun follow = run("w" + heel_text + set_label(1), RunKind::follow_up,
                                    plan.runs[base_index].dataset_directory, l, g, s);
            follow.base_run = base_index;
            plan.condition_list.push_back(std::move(continued));
            plan.add_run(std::move(follow), plan.condition_list.size() - 1);
        }
    }
}

}  // namespace

std::string_view kind_name(RunKind kind) {
    switch (kind) {
    case RunKind::base: return "base";
    case RunKind::follow_up: return "follow-up";
    case RunKind::upright: return "upright";
    case RunKind::upright_follow_up: return "upright follow-up";
    }
    return "?";
}

NetworkNames network_names(const LConst& p) {
    NetworkNames n;
    if (p.lhull) n.hull = "hull.net";
    // A keel or wing file depends on whether a bulb is present. For the bulb itself the wing is
    // tested first, so with keel, bulb and wing all present the names are klbl.net, blwg.net and
    // wgbl.net.
    if (p.lkeel) n.keel = p.lbulb ? "klbl.net" : "keel.net";
    if (p.lbulb) n.bulb = p.lwing ? "blwg.net" : (p.lkeel ? "blkl.net" : "bulb.net");
    if (p.lwing) n.wing = p.lbulb ? "wgbl.net" : "wing.net";
    if (p.lfrud) n.frud = "frud.net";
    if (p.lrudr) n.rudr = "rudr.net";
    if (p.lsurf) n.surf = "surf.net";
    return n;
}

RunPlan plan_runs(const CaseMatrix& matrix, const LConst& components) {
    RunPlan plan;
    // Reserving first spares the shared list from growing, and moving its conditions, while runs
    // are planned.
    plan.condition_list.reserve(conditions_planned(matrix));
    plan.components = components;
    plan.networks = network_names(components);
    if (matrix.nku > 0) plan_upright_runs(plan, matrix);
    plan_set_runs(plan, matrix);
    return plan;
}

float metres_per_second(float knots) { return knots * knots_to_metres_per_second; }

// Call it only after the run's last condition is pushed, as the count is taken from the list's
// size at this moment; a start equal to that size gives an empty run.
void RunPlan::add_run(PlannedRun run, std::size_t first_condition) {
    run.first_condition = first_condition;
    run.condition_count = condition_list.size() - first_condition;
    runs.push_back(std::move(run));
}

}  // namespace casegen
