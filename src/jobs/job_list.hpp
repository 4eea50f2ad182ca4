// The job list sample.qjob: a C-shell script with one line per run that
// starts the solver on that run.
#pragma once

#include <string>
#include <string_view>

#include "files/run_set_directory.hpp"
#include "jobs/engine_script.hpp"
#include "plan/run_plan.hpp"

namespace casegen {

// The run's line: "<solver> <run>" ("velkor-and-quorin.exec r00a00").
std::string outjob(const PlannedRun& run, std::string_view solver = default_solver);

// The job list of the plan: its two header lines, then a line a run.
void write_job_list(RunSetDirectory& directory, const RunPlan& plan, std::string_view solver = default_solver);

}  // namespace casegen
