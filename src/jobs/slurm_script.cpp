#include "jobs/slurm_script.hpp"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.hpp"
#include "base/text.hpp"
#include "files/output_file.hpp"
#include "jobs/script_parts.hpp"

namespace casegen {

namespace {

constexpr const char* script_name = "sample.slurm";
constexpr const char* writing_step = "writing the cluster submission script";

bool is_word(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}


[[noreturn]] void refuse(std::string_view what) {
    throw Failure(std::string(script_name) + ": " + std::string(what) + ", while " + writing_step);
}

// The first lines of one kind's batch script: job name, then the site's
// lines for every array, then those for this kind, which thus win.
std::string batch_head(std::string_view function, std::string_view job_name,
                       const std::vector<std::string>& common, const std::vector<std::string>& own) {
    std::string out = std::string(function) + "() {\n    cat <<'HEAD'\n#!/bin/bash\n#SBATCH --job-name=" +
                      std::string(job_name) + "\n";
    for (const auto* list : {&common, &own})
        for (const std::string& option : *list) out += "#SBATCH " + option + "\n";
    return out + "HEAD\n}\n";
}

std::string script_text(const RunPlan& plan, const SlurmSettings& settings) {
    std::string out(slurm_head_text());
    for (const PlannedRun& run : plan.runs) {
        out += "run " + run.name;
        if (run.follow_up()) {
            const std::size_t base = *run.base_run;
            if (base >= plan.runs.size() || plan.runs[base].follow_up())
                throw std::logic_error("follow-up run " + run.name + " has no base run to wait for");
            if (base >= static_cast<std::size_t>(&run - plan.runs.data()))
                throw std::logic_error("follow-up run " + run.name + " comes before its base run");
            out += " " + plan.runs[base].name;
        }
        out += "\n";
    }
    out += "\n# At most this many tasks of one job array run at once (\"%N\"; empty: no limit).\n";
    const std::string throttle = settings.max_running == 0 ? "''" : "%" + std::to_string(settings.max_running);
    out += "max_running=" + throttle + "\n";
    out += "\n# The first lines of the batch script of a base array and of a follow-up\n"
           "# array: the job name and the site's options.\n";
    out += batch_head("base_head", "base-runs", settings.options, settings.base_options);
    out += batch_head("follow_up_head", "follow-ups", settings.options, settings.follow_up_options);
    out += "\n";
    out += slurm_body_text();
    return out;
}

}  // namespace

void write_slurm_script(const RunPlan& plan, const SlurmSettings& settings) {
    // Run names are the script's only text from the plan; they are written
    // unquoted, and anything but a plain word is refused before the file opens.
    for (const PlannedRun& run : plan.runs) {
        if (!is_word(run.name))
            refuse("run name \"" + printable(run.name) + "\" is not made of letters and digits");
    }
    // A control character (a newline above all) would end its #SBATCH line
    // and put the rest of the option into the batch script as a command.
    for (const auto* list : {&settings.options, &settings.base_options, &settings.follow_up_options}) {
        for (const std::string& option : *list) {
            if (has_control_character(option))
                refuse("sbatch option \"" + printable(option) + "\" holds a control character");
        }
    }

    const std::string text = script_text(plan, settings);
    OutputFile file(script_name, writing_step);
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        file.write_line(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    file.close();
}

}  // namespace casegen
