#include "jobs/job_list.hpp"

#include <string>

#include "base/failure.hpp"
#include "record/record_text.hpp"

namespace casegen {

namespace {
constexpr const char* job_list_name = "sample.qjob";
}

std::string outjob(const PlannedRun& run) {
    RecordText line;
    line.write(two_texts_record, {"velkor-and-quorin.exec ", field_text(run.name)});
    return line.text();
}

void write_job_list(RunSetDirectory& directory, const RunPlan& plan) {
    RecordText list;
    list.write(text_record, {"#! /bin/csh", "#"});
    for (const PlannedRun& run : plan.runs) list.write_text(outjob(run));
    directory.write_file(job_list_name, "writing the job list", list.text());
}

}  // namespace casegen
