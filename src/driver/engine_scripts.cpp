/*
 * Turns the command line's engine choices into job scripts and reports tasks that still lack an
 * outcome. The list of names and the writing test the same three flags in the same order, so a
 * change to one needs the same change in the other. The warnings do not depend on the options:
 * they go through every engine's jobs file.
 */
#include "driver/engine_scripts.hpp"

#include "jobs/local_script.hpp"
#include "jobs/sge_script.hpp"
#include "jobs/slurm_script.hpp"
#include "jobs/study_jobs.hpp"

namespace casegen {

TaskSettings task_settings(const Options& options) {
    TaskSettings task;
    // Without a solver option the value TaskSettings starts with stays. The run set record takes
    // its solver from here too, so it agrees with the scripts.
    if (!options.solver.empty()) task.solver = options.solver;
    task.setup = options.task_setup;
    return task;
}

std::vector<std::string> engine_script_names(const Options& options) {
    std::vector<std::string> names;
    if (options.slurm) names.emplace_back("sample.slurm");
    if (options.local) names.emplace_back("sample.local");
    if (options.sge) names.emplace_back("sample.sge");
    return names;
}

void write_engine_scripts(RunSetDirectory& directory, const RunPlan& plan, const Options& options) {
    const TaskSettings task = task_settings(options);
    if (options.slurm)
        write_slurm_script(directory, plan,
                           {options.slurm_options, options.slurm_base_options, options.slurm_follow_up_options,
                            options.max_running},
                           task);
    // The local script gets only the running limit, with no option strings of its own.
    if (options.local) write_local_script(directory, plan, options.max_running, task);
    if (options.sge)
        write_sge_script(directory, plan,
                         {options.sge_options, options.sge_base_options, options.sge_follow_up_options,
                          options.max_running},
                         task);
}

std::vector<std::string> unfinished_task_warnings() {
    std::vector<std::string> out;
    for (const EngineFiles& engine : engine_files()) {
        const std::size_t tasks = tasks_without_outcome(engine.jobs_file);
        if (tasks == 0) continue;
        const std::string script(engine.script);
        // The count picks the wording: 1 gives "1 task", 3 gives "3 tasks".
        out.push_back(std::string(engine.jobs_file) + " lists " + std::to_string(tasks) + " task" +
                      (tasks == 1 ? "" : "s") +
                      " without an outcome, which may still be queued or running: see bash " + script +
                      " --status, and --cancel");
    }
    return out;
}

}  // namespace casegen
