// The case generation driver: reads the deck, plans the runs, starts the job
// list and writes every run of the plan.
#pragma once

#include <string>
#include <vector>

#include "input/free_form_reader.hpp"
#include "plan/case_matrix.hpp"
#include "plan/run_plan.hpp"
#include "store/parameter_store.hpp"

namespace casegen {

// What a run set gets beside its runs' files and the job list.
struct RunSetExtras {
    bool slurm = false;                      // the cluster submission script
    std::vector<std::string> slurm_options;  // its "#SBATCH" lines
};

// Writes the run set of `plan` over the deck's values: the job list, then
// per run its case input file, collection file and job line. Throws Failure
// when a file fails.
void write_run_set(const Store& deck, const RunPlan& plan);

// The whole program run: reads the deck, locks the directory, plans the runs
// over `matrix` and writes the run set and its extras under that lock.
// Returns the plan it wrote; throws Failure when a read or a file fails.
RunPlan run_casegen(const CaseMatrix& matrix, FreeFormReader& deck, const LConst& flags,
                    const RunSetExtras& extras = {});

}  // namespace casegen
