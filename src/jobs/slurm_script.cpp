#include "jobs/slurm_script.hpp"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.hpp"
#include "files/output_file.hpp"

namespace casegen {

namespace {

constexpr const char* script_name = "sample.slurm";
constexpr const char* writing_step = "writing the cluster submission script";

// Slurm's default MaxArraySize of 1001 allows task ids 0 to 1000; arrays of
// at most 1000 tasks fit every cluster that keeps the default.
constexpr std::size_t max_array_tasks = 1000;

struct Task {
    std::size_t id = 0;
    std::string_view run;
};

// One sbatch call: a job array whose id the script keeps in `variable`.
struct JobArray {
    std::string variable;
    std::vector<Task> tasks;
    // For a follow-up array, the variable of the base array whose task i
    // task i continues from; empty for a base array.
    std::string base_variable;
};

struct Submission {
    std::vector<JobArray> base_arrays;
    std::vector<JobArray> follow_up_arrays;
};

[[noreturn]] void refuse(std::string_view what) {
    throw Failure(std::string(script_name) + ": " + std::string(what) + ", while " + writing_step);
}

bool is_word(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

bool has_control_character(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 32 || u == 127;
    });
}

// Base runs fill arrays of max_array_tasks in plan order, task id = place in
// the array. A follow-up takes its base run's task id in a follow-up array
// of the same block; a second follow-up of one base run would go to a
// further array.
Submission arrange(const RunPlan& plan) {
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::vector<std::size_t> base_position(plan.runs.size(), none);
    std::size_t bases = 0;
    for (std::size_t i = 0; i < plan.runs.size(); ++i) {
        if (!plan.runs[i].follow_up()) base_position[i] = bases++;
    }

    Submission s;
    const std::size_t blocks = (bases + max_array_tasks - 1) / max_array_tasks;
    for (std::size_t b = 0; b < blocks; ++b)
        s.base_arrays.push_back({"base_" + std::to_string(b + 1), {}, {}});

    // layers[b][k]: the k-th follow-up array of block b.
    std::vector<std::vector<std::vector<Task>>> layers(blocks);
    std::vector<std::size_t> follow_ups_of(plan.runs.size(), 0);
    for (std::size_t i = 0; i < plan.runs.size(); ++i) {
        const PlannedRun& run = plan.runs[i];
        if (!run.follow_up()) {
            const std::size_t p = base_position[i];
            s.base_arrays[p / max_array_tasks].tasks.push_back({p % max_array_tasks, run.name});
            continue;
        }
        const std::size_t base = *run.base_run;
        if (base >= plan.runs.size() || base_position[base] == none)
            throw std::logic_error("follow-up run " + run.name + " has no base run to wait for");
        const std::size_t p = base_position[base];
        auto& block = layers[p / max_array_tasks];
        const std::size_t layer = follow_ups_of[base]++;
        if (block.size() <= layer) block.resize(layer + 1);
        block[layer].push_back({p % max_array_tasks, run.name});
    }
    for (std::size_t b = 0; b < blocks; ++b) {
        for (auto& tasks : layers[b]) {
            std::sort(tasks.begin(), tasks.end(),
                      [](const Task& x, const Task& y) { return x.id < y.id; });
            s.follow_up_arrays.push_back({"follow_up_" + std::to_string(s.follow_up_arrays.size() + 1),
                                          std::move(tasks), s.base_arrays[b].variable});
        }
    }
    return s;
}

// Task ids as sbatch's --array takes them, runs of consecutive ids as ranges:
// "0-8", "0-1,5".
std::string array_ids(const std::vector<Task>& tasks) {
    std::string out;
    for (std::size_t i = 0; i < tasks.size();) {
        std::size_t j = i;
        while (j + 1 < tasks.size() && tasks[j + 1].id == tasks[j].id + 1) ++j;
        if (!out.empty()) out += ',';
        out += std::to_string(tasks[i].id);
        if (j > i) out += '-' + std::to_string(tasks[j].id);
        i = j + 1;
    }
    return out;
}

// "9 base runs, r00a00 to r20r03" or "1 follow-up run, nu".
std::string run_count(const std::vector<Task>& tasks, std::string_view kind) {
    std::string out = std::to_string(tasks.size()) + " " + std::string(kind) +
                      (tasks.size() == 1 ? " run, " : " runs, ");
    out += tasks.front().run;
    if (tasks.size() > 1) out += " to " + std::string(tasks.back().run);
    return out;
}

using Lines = std::vector<std::string>;

void add_header(Lines& out) {
    out.insert(out.end(), {
        "#!/bin/bash",
        "# Submits this run set to Slurm: run \"bash sample.slurm\" on a login node, from",
        "# any directory; the runs start in the directory that holds this script. The",
        "# base runs go in as job arrays. Each follow-up run is a task of a further",
        "# array with the task id of its base run and the dependency aftercorr on the",
        "# base array, so Slurm starts it only after its base run has ended",
        "# successfully, and cancels it (kill-on-invalid-dep) when that run fails.",
        "set -euo pipefail",
        "",
        "run_set=$(CDPATH='' cd -- \"$(dirname -- \"${BASH_SOURCE[0]}\")\" && pwd -P)",
        "submitted=()",
        "",
        "# A failed submission cancels the arrays already submitted, so the run set",
        "# is queued whole or not at all.",
        "cancel_on_failure() {",
        "    local status=$?",
        "    if ((status != 0 && ${#submitted[@]} > 0)); then",
        "        echo \"sample.slurm: cancelling the job arrays already submitted: ${submitted[*]}\" >&2",
        "        scancel \"${submitted[@]}\" || true",
        "    fi",
        "}",
        "trap cancel_on_failure EXIT",
        "",
        "# Submits the batch script on standard input as a job array that runs in the",
        "# run set's directory, with the sbatch options given after the name of the",
        "# variable that receives its job id.",
        "submit() {",
        "    local id_variable=$1 reply",
        "    shift",
        "    if ! reply=$(sbatch --parsable --chdir=\"$run_set\" \"$@\"); then",
        "        echo \"sample.slurm: sbatch $* failed\" >&2",
        "        return 1",
        "    fi",
        "    reply=${reply%%;*}",
        "    if [[ ! $reply =~ ^[0-9]+$ ]]; then",
        "        echo \"sample.slurm: sbatch $* gave \\\"$reply\\\" instead of a job id\" >&2",
        "        return 1",
        "    fi",
        "    submitted+=(\"$reply\")",
        "    printf -v \"$id_variable\" '%s' \"$reply\"",
        "}",
    });
}

// The batch script of one array, fed to sbatch as a quoted here-document so
// that nothing in it is expanded before the task runs.
void add_batch_script(Lines& out, const JobArray& array, std::string_view job_name,
                      std::span<const std::string> sbatch_options) {
    out.push_back("#!/bin/bash");
    out.push_back("#SBATCH --job-name=" + std::string(job_name));
    for (const std::string& option : sbatch_options) out.push_back("#SBATCH " + option);
    out.push_back("runs=(");
    for (const Task& task : array.tasks)
        out.push_back("    [" + std::to_string(task.id) + "]='" + std::string(task.run) + "'");
    out.push_back(")");
    out.push_back("exec velkor-and-quorin.exec \"${runs[$SLURM_ARRAY_TASK_ID]:?no run for this array task}\"");
    out.push_back("BATCH");
}

void add_base_array(Lines& out, const JobArray& array, std::span<const std::string> sbatch_options) {
    out.push_back("");
    out.push_back("submit " + array.variable + " --array=" + array_ids(array.tasks) + " <<'BATCH'");
    add_batch_script(out, array, "base-runs", sbatch_options);
    out.push_back("echo \"job array $" + array.variable + ": " + run_count(array.tasks, "base") + "\"");
}

void add_follow_up_array(Lines& out, const JobArray& array,
                         std::span<const std::string> sbatch_options) {
    const std::string base = "$" + array.base_variable;
    out.push_back("");
    out.push_back("# Follow-up runs: task i waits for task i of job array " + array.base_variable + ".");
    out.push_back("submit " + array.variable + " --array=" + array_ids(array.tasks) +
                  " --dependency=\"aftercorr:" + base + "\" --kill-on-invalid-dep=yes <<'BATCH'");
    add_batch_script(out, array, "follow-ups", sbatch_options);
    out.push_back("echo \"job array $" + array.variable + ": " + run_count(array.tasks, "follow-up") +
                  (array.tasks.size() == 1 ? ", after its base run" : ", each after its base run") +
                  " in job array " + base + "\"");
}

}  // namespace

void write_slurm_script(const RunPlan& plan, std::span<const std::string> sbatch_options) {
    // Run names are the script's only text from the plan; they are written
    // quoted, and anything but a plain word is refused before the file opens.
    for (const PlannedRun& run : plan.runs) {
        if (!is_word(run.name))
            refuse("run name \"" + printable(run.name) + "\" is not made of letters and digits");
    }
    // A control character (a newline above all) would end its #SBATCH line
    // and put the rest of the option into the batch script as a command.
    for (const std::string& option : sbatch_options) {
        if (has_control_character(option))
            refuse("sbatch option \"" + printable(option) + "\" holds a control character");
    }

    const Submission submission = arrange(plan);
    Lines lines;
    add_header(lines);
    if (plan.runs.empty()) {
        lines.push_back("");
        lines.push_back("echo \"sample.slurm: the run set has no runs; nothing submitted\"");
    }
    for (const JobArray& array : submission.base_arrays) add_base_array(lines, array, sbatch_options);
    for (const JobArray& array : submission.follow_up_arrays)
        add_follow_up_array(lines, array, sbatch_options);

    OutputFile file(script_name, writing_step);
    for (const std::string& line : lines) file.write(text_record, {std::string_view(line)});
    file.close();
}

}  // namespace casegen
