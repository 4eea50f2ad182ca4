// Carries out a parsed command line: help, version, the built-in matrix,
// a deck check, or the run set itself.
#pragma once

#include "driver/command_line.hpp"

namespace casegen {

// Returns the exit status (0); throws Failure when a read or a write fails.
int run_command(const Options& options);

}  // namespace casegen
