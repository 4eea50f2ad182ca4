#include "jobs/slurm_script.hpp"

namespace casegen {

// Placeholder until the submission script is written.
void write_slurm_script(const RunPlan&, std::span<const std::string>) {}

}  // namespace casegen
