// The cluster submission script sample.slurm: submits the runs of a run set
// as job arrays, a follow-up run starting only after its base run has ended
// successfully; reports how far each run has come (--status); and submits
// again what has not finished (--unfinished).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/run_set_directory.hpp"
#include "jobs/engine_script.hpp"
#include "plan/run_plan.hpp"

namespace casegen {

struct SlurmSettings {
    // Each becomes an "#SBATCH <option>" line: of every array, of the base
    // arrays only, of the follow-up arrays only.
    std::vector<std::string> options;
    std::vector<std::string> base_options;
    std::vector<std::string> follow_up_options;
    // At most this many tasks of one array run at once; 0: no limit.
    std::uint32_t max_running = 0;
};

// Slurm as the engine of a study: sbatch, squeue, sacct, scancel.
class SlurmScript final : public EngineScript {
public:
    explicit SlurmScript(const SlurmSettings& settings) : settings_(settings) {}
    std::string_view script_name() const override;
    std::string_view writing_step() const override;
    std::string_view engine_text() const override;
    std::string settings_text() const override;

private:
    const SlurmSettings& settings_;
};

// Writes sample.slurm for the runs of `plan`.
void write_slurm_script(RunSetDirectory& directory, const RunPlan& plan, const SlurmSettings& settings,
                        const TaskSettings& task = {});

}  // namespace casegen
