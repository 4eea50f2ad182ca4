// The collection control file <run>.clt: where a later collecting step finds
// the run's results and which result names belong to it.
#pragma once

#include "files/run_set_directory.hpp"
#include "plan/run_plan.hpp"

namespace casegen {

// Writes <run>.clt for the planned run and its conditions: its dataset
// directory and the first word of each condition name.
void outclt(RunSetDirectory& directory, const PlannedRun& run, std::span<const PlannedCondition> conditions);

}  // namespace casegen
