#include "plan/run_plan.hpp"

#include <algorithm>
#include <array>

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

// Room for every run and condition the plan may hold: the two upright
// runs, each set run, and a follow-up for each group.
struct PlanRoom {
    std::size_t runs = 2 + CaseMatrix::maxgroup;
    std::size_t conditions = 1 + CaseMatrix::maxgroup;
};

PlanRoom plan_room(const CaseMatrix& m) {
    PlanRoom room;
    room.conditions += static_cast<std::size_t>(std::max(storable(m.nku), 0));
    for (std::int32_t g = 1; g <= CaseMatrix::maxgroup; ++g) {
        const std::int32_t sets = std::min(m.nset[g - 1], CaseMatrix::maxset);
        for (std::int32_t s = 1; s <= sets; ++s) {
            if (m.ncond(s, g) <= 0) continue;
            ++room.runs;
            room.conditions += static_cast<std::size_t>(storable(m.ncond(s, g)));
        }
    }
    return room;
}

PlannedRun run(RunPlan& plan, std::string name, RunKind kind, std::string dataset_directory,
               const LConst& components) {
    return PlannedRun{std::move(name), kind, std::move(dataset_directory), components,
                      std::pmr::vector<PlannedCondition>(plan.condition_memory.get()), std::nullopt};
}

// r, heel tag, speed tag, set label.
constexpr std::size_t condition_name_length = 1 + heel_tag_length + speed_tag_length + set_label_length;

void plan_upright_runs(RunPlan& plan, const CaseMatrix& m) {
    LConst upright = plan.components;
    upright.lfrud = upright.lrudr = false;

    PlannedRun ku = run(plan, "ku", RunKind::upright, "../ku", upright);
    ku.conditions.reserve(static_cast<std::size_t>(storable(m.nku)));
    for (std::int32_t j = 1; j <= storable(m.nku); ++j) {
        const float knots = m.spdku[j - 1];
        ku.conditions.push_back(condition("ku" + speed_tag(knots), knots, 0.0f, 0.0f, 0.0f, 0.0f));
    }
    plan.runs.push_back(std::move(ku));
    const std::size_t ku_index = plan.runs.size() - 1;

    // The upright follow-up needs a bulb or a wing to continue with.
    if (!plan.components.lbulb && !plan.components.lwing) return;
    const float knots = m.spdku[0];
    const std::string tag = speed_tag(knots);
    PlannedRun nu = run(plan, "nu", RunKind::upright_follow_up, "../ku", upright);
    nu.conditions.push_back(condition("nu" + tag + " ku" + tag, knots, 0.0f, 0.0f, 0.0f, 0.0f));
    nu.base_run = ku_index;
    plan.runs.push_back(std::move(nu));
}

void plan_set_runs(RunPlan& plan, const CaseMatrix& m) {
    const LConst& l = plan.components;
    for (std::int32_t g = 1; g <= CaseMatrix::maxgroup; ++g) {
        const float heel = m.heelg[g - 1];
        const std::string heel_text = heel_tag(heel);
        const std::int32_t sets = std::min(m.nset[g - 1], CaseMatrix::maxset);
        for (std::int32_t s = 1; s <= sets; ++s) {
            const std::int32_t count = m.ncond(s, g);
            if (count <= 0) continue;
            const std::string label = set_label(s);
            const std::string name = "r" + heel_text + label;
            PlannedRun set_run = run(plan, name, RunKind::base, "../" + name.substr(0, 6), l);
            set_run.conditions.reserve(static_cast<std::size_t>(storable(count)));
            // The set's condition names differ in their speed tags alone: r,
            // heel tag, speed tag, set label. Copied at a length known here,
            // a name takes no call to make.
            std::array<char, condition_name_length> pattern;
            pattern[0] = 'r';
            std::copy_n(heel_text.begin(), heel_tag_length, pattern.begin() + 1);
            std::copy_n(label.begin(), set_label_length, pattern.end() - set_label_length);
            for (std::int32_t j = 1; j <= storable(count); ++j) {
                const float knots = m.speedm(j, s, g);
                put_speed_tag(pattern.data() + 1 + heel_tag_length, knots);
                set_run.conditions.push_back(condition(std::string(pattern.data(), pattern.size()), knots, heel,
                                                       m.yawm(j, s, g), m.dkeelm(j, s, g), m.drudrm(j, s, g)));
            }
            plan.runs.push_back(std::move(set_run));
            const std::size_t base_index = plan.runs.size() - 1;

            // The group's follow-up continues from its first set run's first
            // condition, in that run's dataset directory.
            if (s != 1 || !(l.lkeel || l.lfrud || l.lrudr)) continue;
            const PlannedRun& base = plan.runs[base_index];
            PlannedCondition first = base.conditions.front();
            const std::string x = first.name.substr(1, 8);
            first.name = "w" + x + " r" + x;
            PlannedRun follow = run(plan, "w" + heel_text + set_label(1), RunKind::follow_up,
                                    base.dataset_directory, l);
            follow.conditions.push_back(std::move(first));
            follow.base_run = base_index;
            plan.runs.push_back(std::move(follow));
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
    const PlanRoom room = plan_room(matrix);
    plan.condition_memory = std::make_shared<ConditionMemory>(room.conditions * sizeof(PlannedCondition));
    plan.runs.reserve(room.runs);
    plan.components = components;
    plan.networks = network_names(components);
    if (matrix.nku > 0) plan_upright_runs(plan, matrix);
    plan_set_runs(plan, matrix);
    return plan;
}

float metres_per_second(float knots) { return knots * knots_to_metres_per_second; }

}  // namespace casegen
