// The job list sample.qjob: a C-shell script with one line per run that
// starts the solver on that run.
#pragma once

#include "files/run_set_directory.hpp"
#include "plan/run_plan.hpp"

namespace casegen {

// Replaces any earlier job list by its two header lines.
void start_job_list(RunSetDirectory& directory);

// Appends "velkor-and-quorin.exec <run>" after whatever the file holds, with
// one write; a missing job list is created holding just this line.
void outjob(RunSetDirectory& directory, const PlannedRun& run);

// Closes the job list after its last line and checks the close.
void finish_job_list(RunSetDirectory& directory);

}  // namespace casegen
