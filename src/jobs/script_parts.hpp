// The text of sample.slurm that is the same for every run set: bash files in
// src/jobs/scripts/, built into the program byte for byte.
#pragma once

#include <string_view>

namespace casegen {

// slurm-head.bash: what the script says of itself, and the start of its
// table of runs.
std::string_view slurm_head_text();

// slurm-body.bash: everything after the table and the settings.
std::string_view slurm_body_text();

}  // namespace casegen
