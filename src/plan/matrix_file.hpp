// A study's own case matrix, read from a comma-separated text file that a
// spreadsheet can write, and the built-in matrix written in the same format.
#pragma once

#include <string>
#include <string_view>

#include "plan/case_matrix.hpp"
#include "store/parameter_store.hpp"
#include "input/line_input.hpp"

namespace casegen {

// Reads the whole file from `input` into `matrix` (which starts all zero)
// and checks it; throws Failure naming the file, the line and the field:
//   m.csv:14: speed "12,5": not a number
void read_matrix_file(LineInput& input, CaseMatrix& matrix);

// The matrix in the file format; reading it back gives the same matrix.
std::string format_matrix(const CaseMatrix& matrix);

// Component flags from a comma list out of hull,keel,bulb,wing,frud,rudr,surf.
// Returns false and sets `error` (a short text for a usage message) when the
// list names anything else.
bool parse_components(std::string_view list, LConst& flags, std::string& error);

}  // namespace casegen
