// Carries out a parsed command line: help, version, the built-in matrix,
// a deck check, or the run set itself.
#pragma once

#include "driver/command_line.hpp"
#include "plan/case_matrix.hpp"
#include "store/parameter_store.hpp"

namespace casegen {

// Returns the exit status (0); throws Failure when a read or a write fails.
// `matrix` and `store` start all zero.
int run_command(const Options& options, CaseMatrix& matrix, Store& store);

}  // namespace casegen
