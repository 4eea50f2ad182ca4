// The text of the cluster script that is the same for every run set: bash
// files in src/jobs/scripts/, built into the program byte for byte.
#pragma once

#include <string_view>

namespace casegen {

// study.bash: the engine-neutral part, the runs, their outcomes and what is
// left to run (--status, --unfinished, --cancel, a task's work).
std::string_view study_text();

// slurm.bash: what the script says of itself, and Slurm's part: sbatch,
// squeue, sacct and scancel.
std::string_view slurm_text();

// local.bash: this machine's part, GNU make as the engine.
std::string_view local_text();

// sge.bash: Grid Engine's part: qsub, qstat, qacct and qdel.
std::string_view sge_text();

}  // namespace casegen
