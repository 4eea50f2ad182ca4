// The cluster submission script sample.slurm: submits the base runs of a run
// set as one job array and the follow-up runs as a second array that starts
// a task only after its base run has ended successfully.
#pragma once

#include <span>
#include <string>

#include "plan/run_plan.hpp"

namespace casegen {

// Writes sample.slurm for the runs of `plan`; each of `sbatch_options`
// becomes an "#SBATCH <option>" line of both arrays.
void write_slurm_script(const RunPlan& plan, std::span<const std::string> sbatch_options);

}  // namespace casegen
