// The case generation driver: reads the deck, plans the runs, starts the job
// list and writes every run of the plan.
#pragma once

#include <functional>
#include <string_view>

#include "plan/case_matrix.hpp"
#include "plan/run_plan.hpp"
#include "store/parameter_store.hpp"
#include "textrec/free_form_reader.hpp"

namespace casegen {

// What sets this run apart goes into the store: its modes, conditions,
// dataset directory, restart directory (the deck's, or none for a
// follow-up) and component flags. Everything else is the deck's or the
// defaults'.
void store_run(Store& store, const PlannedRun& run, const TextField& deck_restart);

// Writes the run set of `plan` with the deck already in the store: the job
// list, then per run its case input file, collection file and job line.
// Throws Failure when a file fails.
void write_run_set(Store& store, const RunPlan& plan);

// The whole program run; returns the plan it wrote. `also` writes what else
// the run set gets (the cluster submission script) while the directory is
// still locked. `directory` names the current directory in a diagnostic
// (the -C argument). Throws Failure when a read, the lock or a file fails.
RunPlan run_casegen(Store& store, const CaseMatrix& matrix, FreeFormReader& deck,
                    const LConst& flags,
                    const std::function<void(const RunPlan&)>& also = nullptr,
                    std::string_view directory = ".");

}  // namespace casegen
