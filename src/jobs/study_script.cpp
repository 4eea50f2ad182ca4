/*
 * Turns a run plan into the bash table of its runs, one "run" line each, and quotes text for bash.
 * The table writes names bare, so they are checked before the first line is built; a plan that
 * fails a check throws and yields no table.
 */
#include "jobs/study_script.hpp"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "base/failure.hpp"
#include "base/text.hpp"

namespace casegen {

namespace {

bool is_word(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

}  // namespace

std::string study_run_table(const RunPlan& plan, std::string_view script, std::string_view step) {
    for (const PlannedRun& run : plan.runs) {
        if (!is_word(run.name))
            throw Failure(std::string(script) + ": run name \"" + printable(run.name) +
                          "\" is not made of letters and digits, while " + std::string(step));
    }
    std::string out;
    for (const PlannedRun& run : plan.runs) {
        out += "run " + run.name;
        if (run.follow_up()) {
            const std::size_t base = *run.base_run;
            // base_run is an index into plan.runs, so its range is tested before it is used.
            if (base >= plan.runs.size() || plan.runs[base].follow_up())
                throw std::logic_error("follow-up run " + run.name + " has no base run to wait for");
            // The distance from data() is this run's own index, which holds only while run is a
            // reference and not a copy.
            if (base >= static_cast<std::size_t>(&run - plan.runs.data()))
                throw std::logic_error("follow-up run " + run.name + " comes before its base run");
            out += " " + plan.runs[base].name;
        }
        out += "\n";
    }
    return out;
}

std::string shell_quoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        // Single quotes admit no escape in bash: close them, add an escaped quote, open them
        // again.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

}  // namespace casegen
