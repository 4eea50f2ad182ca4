#include "jobs/slurm_script.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "base/failure.hpp"
#include "base/text.hpp"
#include "files/run_set_directory.hpp"
#include "jobs/sbatch_options.hpp"
#include "jobs/script_parts.hpp"
#include "jobs/study_script.hpp"

namespace casegen {

namespace {

constexpr std::string_view slurm_script_name = "sample.slurm";
constexpr std::string_view slurm_writing_step = "writing the cluster submission script";

[[noreturn]] void refuse(std::string_view what) {
    throw Failure(std::string(slurm_script_name) + ": " + std::string(what) + ", while " + std::string(slurm_writing_step));
}

// One kind's job name, which each submission's tag ends, and the first lines
// of its batch script: the site's lines for every array, then those for this
// kind, which thus win. The site's last --job-name names the jobs.
std::string batch_head(std::string_view kind, std::string_view default_name, const std::vector<std::string>& common,
                       const std::vector<std::string>& own) {
    std::string name(default_name);
    std::string lines;
    for (const auto* list : {&common, &own}) {
        for (const std::string& option : *list) {
            if (std::string given = sbatch_job_name(option); !given.empty()) name = std::move(given);
            lines += "#SBATCH " + option + "\n";
        }
    }
    return std::string(kind) + "_job_name=" + shell_quoted(name) + "\n" + std::string(kind) +
           "_head() {\n    cat <<'HEAD'\n#!/bin/bash\n" + lines + "HEAD\n}\n";
}

}  // namespace

std::string_view SlurmScript::script_name() const { return slurm_script_name; }

std::string_view SlurmScript::writing_step() const { return slurm_writing_step; }

std::string_view SlurmScript::engine_text() const { return slurm_text(); }

std::string SlurmScript::settings_text() const {
    // A control character (a newline above all) would end its #SBATCH line
    // and put the rest of the option into the batch script as a command.
    for (const auto* list : {&settings_.options, &settings_.base_options, &settings_.follow_up_options}) {
        for (const std::string& option : *list) {
            if (has_control_character(option))
                refuse("sbatch option \"" + printable(option) + "\" holds a control character");
        }
    }
    std::string out = "\n# At most this many tasks of one job array run at once (\"%N\"; empty: no limit).\n";
    const std::string throttle = settings_.max_running == 0 ? "''" : "%" + std::to_string(settings_.max_running);
    out += "max_running=" + throttle + "\n";
    out += "\n# The jobs' names, to which each submission adds its tag, and the first\n"
           "# lines of the batch script of a base array and of a follow-up array.\n";
    out += batch_head("base", "base-runs", settings_.options, settings_.base_options);
    out += batch_head("follow_up", "follow-ups", settings_.options, settings_.follow_up_options);
    return out;
}

void write_slurm_script(RunSetDirectory& directory, const RunPlan& plan, const SlurmSettings& settings,
                        const TaskSettings& task) {
    write_engine_script(directory, plan, task, SlurmScript(settings));
}

}  // namespace casegen
