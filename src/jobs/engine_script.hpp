// The seam between a study and the engine that runs it. Every engine's
// script is the same three parts: the engine's bash (src/jobs/scripts/
// <engine>.bash: the engine_* functions that submit the base runs and the
// follow-ups that wait task by task for their base run, throttle, ask what
// is queued or running, cancel, and tell why a task ended), the study's
// bash (study.bash: the runs, their outcomes, --status, --unfinished,
// --cancel and a task's work, shared word for word), and what C++ writes
// for the run set: the run table, the solver and the task's setup lines,
// then the engine's settings.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/run_set_directory.hpp"
#include "plan/run_plan.hpp"

namespace casegen {

inline constexpr std::string_view default_solver = "velkor-and-quorin.exec";

// How a task starts the solver: the lines it runs first (bash, each a line
// of its own), then the solver's words with the run's name after them.
struct TaskSettings {
    std::string solver{default_solver};
    std::vector<std::string> setup;
};

class EngineScript {
public:
    virtual ~EngineScript() = default;
    // "sample.slurm"
    virtual std::string_view script_name() const = 0;
    // The step of a failure in writing it: "writing the cluster submission script".
    virtual std::string_view writing_step() const = 0;
    // The engine's bash part.
    virtual std::string_view engine_text() const = 0;
    // What follows the run table and the task's settings: the throttle, the
    // site's options, the heads of the batch scripts. Throws Failure, naming
    // the script and the step, for a setting that cannot be written.
    virtual std::string settings_text() const = 0;
};

// Writes the engine's script for the runs of `plan`, started as `task` says.
// Throws Failure for a run name that is not a plain word, and for a solver
// or a setup line that would break out of its line.
void write_engine_script(RunSetDirectory& directory, const RunPlan& plan, const TaskSettings& task,
                         const EngineScript& engine);

// Each engine's script and the list of submitted tasks it keeps.
struct EngineFiles {
    std::string_view script;
    std::string_view jobs_file;
};
std::span<const EngineFiles> engine_files();

// Empty when `text` can start the solver, in the job list (C shell) and in
// the bash scripts; else why not.
std::string refused_solver(std::string_view text);

// Empty when `text` can be a task's setup line; else why not.
std::string refused_task_setup(std::string_view text);

}  // namespace casegen
