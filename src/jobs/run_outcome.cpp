/*
 * Forms an outcome file's name by appending a suffix to the run's.
 */
#include "jobs/run_outcome.hpp"

namespace casegen {

std::string run_outcome_name(std::string_view run) { return std::string(run) + ".outcome"; }

}  // namespace casegen
