// The run plan: every run of a run set, in the order it is written, with
// everything that sets one run apart from another. It is computed from the
// case matrix and the component-present flags before any file is written;
// the driver only walks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/large_block.hpp"
#include "plan/case_matrix.hpp"
#include "store/parameter_store.hpp"

namespace casegen {

// Base runs (ku, r..) start from scratch; follow-up runs (nu, w..) continue
// from the first result of a base run.
enum class RunKind : std::uint8_t { base, follow_up, upright, upright_follow_up };

// "base", "follow-up", "upright", "upright follow-up".
std::string_view kind_name(RunKind kind);

struct PlannedCondition {
    // Result name; a follow-up's pairs its own with the one it continues from.
    std::string name;
    float knots = 0.0f;  // speed as the case matrix gives it
    float speed = 0.0f;  // metres per second, as the files hold it
    float heel = 0.0f;
    float yaw = 0.0f;
    float dkeel = 0.0f;
    float drudr = 0.0f;
};

struct PlannedRun {
    std::string name;
    // The one fact that nside, ileak, the restart choice and the iteration
    // schedule follow from.
    RunKind kind = RunKind::base;
    std::string dataset_directory;
    // The component-present flags while this run is written: upright runs
    // see no frud and no rudr.
    LConst components{};
    // Where its conditions stand in its plan's list (RunPlan::conditions).
    std::size_t first_condition = 0;
    std::size_t condition_count = 0;
    // For a follow-up run, the index of the base run it continues from.
    std::optional<std::size_t> base_run;
    // Its group and set of the case matrix, from 1 (a follow-up's those of
    // its base run); 0 for the upright runs, which belong to no group.
    std::int32_t group = 0;
    std::int32_t set = 0;

    bool follow_up() const { return kind == RunKind::follow_up || kind == RunKind::upright_follow_up; }
    bool upright() const { return kind == RunKind::upright || kind == RunKind::upright_follow_up; }
    // Upright runs model one side of the boat.
    std::int32_t nside() const { return upright() ? 1 : 2; }
    // A follow-up continues (leaks) from its base run's result.
    std::int32_t ileak() const { return follow_up() ? 1 : 0; }
    // Base runs restart from the deck's restart directory, follow-ups from none.
    bool deck_restart() const { return !follow_up(); }
};

// Network file names of hull, keel, bulb, wing, frud, rudr and surf; empty
// for an absent component.
struct NetworkNames {
    std::string hull, keel, bulb, wing, frud, rudr, surf;
};

struct RunPlan {
    LConst components{};
    NetworkNames networks;
    std::vector<PlannedRun> runs;
    // Every run's conditions, run after run. The largest study plans 250,000
    // of them: kept in one block, which huge pages can back, not in a
    // vector of each run's, whose fresh pages would fault one by one.
    std::vector<PlannedCondition, LargeAllocator<PlannedCondition>> condition_list;

    std::span<const PlannedCondition> conditions(const PlannedRun& run) const {
        return std::span<const PlannedCondition>(condition_list).subspan(run.first_condition, run.condition_count);
    }
    // Appends a run whose conditions are those of the list from
    // `first_condition` to its end.
    void add_run(PlannedRun run, std::size_t first_condition);
};

// Upright runs first (when the matrix has ku speeds), then the set runs of
// groups 1 to 25, each group's follow-up right after its first set run.
RunPlan plan_runs(const CaseMatrix& matrix, const LConst& components);

NetworkNames network_names(const LConst& components);

// A speed of the case matrix, in knots, as the files hold it: in metres per
// second, in single precision.
float metres_per_second(float knots);

}  // namespace casegen
