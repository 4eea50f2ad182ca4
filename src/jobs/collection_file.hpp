// The collection control file <run>.clt: where a later collecting step finds
// the run's results and which result names belong to it.
#pragma once

#include "plan/run_plan.hpp"

namespace casegen {

// Writes <run>.clt for the planned run: its dataset directory and the first
// word of each condition name.
void outclt(const PlannedRun& run);

}  // namespace casegen
