// The store of one run: the deck's values, what the plan sets apart for this
// run, and the per-run defaults over both. The writers and the deck check
// see a run only through it.
#pragma once

#include <span>

#include "plan/run_plan.hpp"
#include "store/parameter_store.hpp"

namespace casegen {

// The restart directory a run's case input file names: the deck's for a
// base run, none for a follow-up.
TextField restart_directory(const PlannedRun& run, const TextField& deck_restart);

// The deck's values with `run`'s modes, its conditions, its dataset and
// restart directories and component flags and the network names, then the
// per-run defaults applied (defdat).
Store make_run_store(const Store& deck, const PlannedRun& run, std::span<const PlannedCondition> conditions,
                     const NetworkNames& networks);

}  // namespace casegen
