// The Grid Engine submission script sample.sge: submits the runs of a run set
// as array jobs, the follow-up runs as array jobs held task by task on their
// base array; reports how far each run has come (--status), submits again
// what has not finished (--unfinished) and deletes what is queued or running
// (--cancel).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/run_set_directory.hpp"
#include "jobs/engine_script.hpp"
#include "plan/run_plan.hpp"

namespace casegen {

struct SgeSettings {
    // Each becomes a "#$ <option>" line: of every array job, of the base
    // arrays only, of the follow-up arrays only.
    std::vector<std::string> options;
    std::vector<std::string> base_options;
    std::vector<std::string> follow_up_options;
    // At most this many tasks of one array job run at once (-tc); 0: no limit.
    std::uint32_t max_running = 0;
};

// Grid Engine as the engine of a study: qsub, qstat, qacct, qdel.
class SgeScript final : public EngineScript {
public:
    explicit SgeScript(const SgeSettings& settings) : settings_(settings) {}
    std::string_view script_name() const override;
    std::string_view writing_step() const override;
    std::string_view engine_text() const override;
    std::string settings_text() const override;

private:
    const SgeSettings& settings_;
};

// Writes sample.sge for the runs of `plan`.
void write_sge_script(RunSetDirectory& directory, const RunPlan& plan, const SgeSettings& settings,
                      const TaskSettings& task = {});

}  // namespace casegen
