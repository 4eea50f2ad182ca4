// The engines' scripts that a call writes beside its run set: sample.slurm,
// sample.local and sample.sge, as the command line asks for them.
#pragma once

#include <string>
#include <vector>

#include "driver/command_line.hpp"
#include "files/run_set_directory.hpp"
#include "jobs/engine_script.hpp"
#include "plan/run_plan.hpp"

namespace casegen {

// How the call's tasks start the solver.
TaskSettings task_settings(const Options& options);

// The names of the scripts the call writes, in writing order.
std::vector<std::string> engine_script_names(const Options& options);

// Writes them.
void write_engine_scripts(RunSetDirectory& directory, const RunPlan& plan, const Options& options);

// For every engine whose list of submitted tasks, in the current directory,
// names tasks without an outcome: the warning that they may still be queued
// or running.
std::vector<std::string> unfinished_task_warnings();

}  // namespace casegen
