#include "plan/matrix_file.hpp"

#include "textrec/failure.hpp"

namespace casegen {

// Placeholders until the matrix file reader is in.
void read_matrix_file(LineInput& input, CaseMatrix&) {
    fail_input(input.name(), 0, "matrix files are not read yet", "the case matrix");
}

std::string format_matrix(const CaseMatrix&) { return ""; }

bool parse_components(std::string_view, LConst&, std::string& error) {
    error = "component lists are not read yet";
    return false;
}

}  // namespace casegen
