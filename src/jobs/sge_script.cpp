/*
 * Generates the Grid Engine part of the submission script from the site's settings.
 * write_sge_script wraps them in an SgeScript and passes it to write_engine_script. settings_text
 * first refuses options with control characters, then writes the task limit and, through job_head,
 * a name variable and a head function for each of the two kinds of array.
 */
#include "jobs/sge_script.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "base/failure.hpp"
#include "base/text.hpp"
#include "jobs/qsub_options.hpp"
#include "jobs/script_parts.hpp"
#include "jobs/study_script.hpp"

namespace casegen {

namespace {

constexpr std::string_view sge_script_name = "sample.sge";
constexpr std::string_view sge_writing_step = "writing the Grid Engine submission script";

// One kind's job name, which each submission's tag ends, and the first lines
// of its job script: the site's lines for every array job, then those for
// this kind. The site's last -N names the jobs.
std::string job_head(std::string_view kind, std::string_view default_name, const std::vector<std::string>& common,
                     const std::vector<std::string>& own) {
    std::string name(default_name);
    std::string lines;
    for (const auto* list : {&common, &own}) {
        for (const std::string& option : *list) {
            // An option without a name keeps the one so far. The common list comes first, so with
            // "-N a" there and "-N b" in the base list, base arrays are named b and follow-ups a.
            if (std::string given = qsub_job_name(option); !given.empty()) name = std::move(given);
            lines += "#$ " + option + "\n";
        }
    }
    // The quoted 'HEAD' keeps the shell from expanding anything in the options. Each option line
    // starts with "#$ ", so none can end the here-document early.
    return std::string(kind) + "_job_name=" + shell_quoted(name) + "\n" + std::string(kind) +
           "_head() {\n    cat <<'HEAD'\n#!/bin/bash\n" + lines + "HEAD\n}\n";
}

}  // namespace

std::string_view SgeScript::script_name() const { return sge_script_name; }

std::string_view SgeScript::writing_step() const { return sge_writing_step; }

std::string_view SgeScript::engine_text() const { return sge_text(); }

std::string SgeScript::settings_text() const {
    // Checked before any text is built, because a newline would end the "#$" line and leave the
    // rest as a command in the job script.
    for (const auto* list : {&settings_.options, &settings_.base_options, &settings_.follow_up_options}) {
        for (const std::string& option : *list) {
            if (has_control_character(option))
                throw Failure(std::string(sge_script_name) + ": qsub option \"" + printable(option) +
                              "\" holds a control character, while " + std::string(sge_writing_step));
        }
    }
    std::string out = "\n# At most this many tasks of one array job run at once (-tc; empty: no limit).\n";
    out += "max_running=" + (settings_.max_running == 0 ? std::string("''") : std::to_string(settings_.max_running)) +
           "\n";
    out += "\n# The jobs' names, to which each submission adds its tag, and the first\n"
           "# lines of the job script of a base array and of a follow-up array.\n";
    out += job_head("base", "base-runs", settings_.options, settings_.base_options);
    out += job_head("follow_up", "follow-ups", settings_.options, settings_.follow_up_options);
    return out;
}

void write_sge_script(RunSetDirectory& directory, const RunPlan& plan, const SgeSettings& settings,
                      const TaskSettings& task) {
    // SgeScript only refers to the settings, which must outlive it; here both last through the
    // call.
    write_engine_script(directory, plan, task, SgeScript(settings));
}

}  // namespace casegen
