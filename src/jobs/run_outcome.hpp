// The outcome file <run>.outcome that a cluster task leaves when the solver
// ends on the run. It names the .dat it ran by size and checksum, so that it
// counts only for that input: casegen writing the run anew leaves it, and an
// input written with the same bytes keeps its result.
#pragma once

#include <string>
#include <string_view>

namespace casegen {

// "r10a00" -> "r10a00.outcome".
std::string run_outcome_name(std::string_view run);

}  // namespace casegen
