// The warnings of a call, run or --check alike: the deck check's, the matrix
// file's and the plan's values out of line (those the plan picture rings),
// one line each, "FILE:LINE: warning: ..." where a line is known. A run
// prints them before anything is written; -q silences them and --strict
// makes them fail the call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver/deck_check.hpp"
#include "plan/matrix_file.hpp"

namespace casegen {

// The lines in order: the deck's (by input line), then the matrix's (by
// line of the matrix file when there is one). `matrix_file` is the file's
// name and `matrix_lines` what its reader kept, or "" and null for the
// built-in matrix and a sweep.
std::vector<std::string> call_warnings(const DeckCheck& check, std::string_view matrix_file,
                                       const MatrixFileLines* matrix_lines);

// Prints `warnings` on standard error unless `quiet`; with `strict` and a
// warning, fails (after printing them all, quiet or not) with a line that
// says nothing is written.
void report_warnings(const std::vector<std::string>& warnings, bool quiet, bool strict);

}  // namespace casegen
