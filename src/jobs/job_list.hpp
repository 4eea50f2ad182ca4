// The job list sample.qjob: a C-shell script with one line per run that
// starts the solver on that run.
#pragma once

#include <string>

#include "files/run_set_directory.hpp"
#include "plan/run_plan.hpp"

namespace casegen {

// The run's line: "velkor-and-quorin.exec <run>".
std::string outjob(const PlannedRun& run);

// The job list of the plan: its two header lines, then a line a run.
void write_job_list(RunSetDirectory& directory, const RunPlan& plan);

}  // namespace casegen
