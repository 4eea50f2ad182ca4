// The workstation script sample.local: runs the runs of a run set on this
// machine with GNU make as the engine, at most N at once, a follow-up run
// after its base run has ended successfully; reports how far each run has
// come (--status), runs what has not finished (--unfinished) and stops a
// running start (--cancel).
#pragma once

#include <cstdint>

#include "files/run_set_directory.hpp"
#include "jobs/engine_script.hpp"
#include "plan/run_plan.hpp"

namespace casegen {

// This machine as the engine of a study: make, and flock on its events.
class LocalScript final : public EngineScript {
public:
    // At most `max_running` runs at once, whatever -j asks; 0: no limit.
    explicit LocalScript(std::uint32_t max_running) : max_running_(max_running) {}
    std::string_view script_name() const override;
    std::string_view writing_step() const override;
    std::string_view engine_text() const override;
    std::string settings_text() const override;

private:
    std::uint32_t max_running_;
};

// Writes sample.local for the runs of `plan`.
void write_local_script(RunSetDirectory& directory, const RunPlan& plan, std::uint32_t max_running,
                        const TaskSettings& task = {});

}  // namespace casegen
