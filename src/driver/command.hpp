// Carries out a parsed command line: help, version, the built-in matrix,
// a deck check, or the run set itself.
#pragma once

#include "driver/command_line.hpp"
#include "files/file_operation.hpp"

namespace casegen {

// Returns the exit status (0); throws Failure when a read or a write fails.
// `faults`, the tests' seam, counts the file operations in the run set's
// directory when given.
int run_command(const Options& options, FileFaults* faults = nullptr);

}  // namespace casegen
