// The run plan: every run of a run set, in the order it is written, with
// everything that sets one run apart from another. It is computed from the
// case matrix and the component-present flags before any file is written;
// the driver only walks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plan/case_matrix.hpp"
#include "plan/condition_memory.hpp"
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
    // In the plan's condition memory when the plan made it; a copy takes
    // the heap. A run moved out of its plan must not outlive the plan.
    std::pmr::vector<PlannedCondition> conditions;
    // For a follow-up run, the index of the base run it continues from.
    std::optional<std::size_t> base_run;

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
    // Before the runs, so that it outlives their conditions.
    std::shared_ptr<ConditionMemory> condition_memory;
    std::vector<PlannedRun> runs;

    RunPlan() = default;
    RunPlan(const RunPlan&) = default;  // the copy's conditions take the heap
    RunPlan(RunPlan&&) noexcept = default;
    ~RunPlan() = default;
    // Assigned member by member, the memory would go before the runs that
    // use it: the old plan goes whole, with the copy or move it is swapped for.
    RunPlan& operator=(RunPlan other) noexcept {
        std::swap(components, other.components);
        std::swap(networks, other.networks);
        std::swap(condition_memory, other.condition_memory);
        std::swap(runs, other.runs);
        return *this;
    }
};

// Upright runs first (when the matrix has ku speeds), then the set runs of
// groups 1 to 25, each group's follow-up right after its first set run.
RunPlan plan_runs(const CaseMatrix& matrix, const LConst& components);

NetworkNames network_names(const LConst& components);

// A speed of the case matrix, in knots, as the files hold it: in metres per
// second, in single precision.
float metres_per_second(float knots);

}  // namespace casegen
