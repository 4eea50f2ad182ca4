// The outcome file <run>.outcome that a cluster task of sample.slurm leaves
// when the solver ends on the run. Writing a run's input makes any outcome
// of it void, so casegen removes it with the run.
#pragma once

#include <string>
#include <string_view>

#include "files/run_set_directory.hpp"

namespace casegen {

// "r10a00" -> "r10a00.outcome".
std::string run_outcome_name(std::string_view run);

// Removes the run's outcome file, if there is one. Throws Failure when it
// stays.
void remove_run_outcome(const RunSetDirectory& directory, std::string_view run);

}  // namespace casegen
