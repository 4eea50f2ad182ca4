/*
 * Builds a C-shell job list in memory, one solver line per run in the plan's order, and hands the
 * finished text to the run set directory in one write.
 */
#include "jobs/job_list.hpp"

#include <string>

#include "base/failure.hpp"
#include "record/record_text.hpp"

namespace casegen {

namespace {
constexpr const char* job_list_name = "sample.qjob";
}

std::string outjob(const PlannedRun& run, std::string_view solver) {
    // Kept in a named local because the view passed to write points into it.
    const std::string words = std::string(solver) + " ";
    RecordText line;
    line.write(two_texts_record, {std::string_view(words), field_text(run.name)});
    return line.text();
}

void write_job_list(RunSetDirectory& directory, const RunPlan& plan, std::string_view solver) {
    RecordText list;
    list.write(text_record, {"#! /bin/csh", "#"});
    for (const PlannedRun& run : plan.runs) list.write_text(outjob(run, solver));
    directory.write_file(job_list_name, "writing the job list", list.text());
}

}  // namespace casegen
