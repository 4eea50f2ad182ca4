#include "jobs/job_list.hpp"

#include <string>

#include "base/failure.hpp"
#include "files/output_file.hpp"

namespace casegen {

namespace {
constexpr const char* job_list_name = "sample.qjob";
}

void start_job_list() {
    OutputFile file(job_list_name, "starting the job list");
    file.write(text_record, {"#! /bin/csh", "#"});
    // Each run's line is appended through this handle while the name still
    // refers to the file, even when the umask made it read-only.
    file.close_keeping_open_for_appends();
}

void outjob(const PlannedRun& run) {
    std::string_view name = field_text(run.name);
    append_records(job_list_name, "adding run " + printable(name, 255) + " to the job list", two_texts_record,
                   {"velkor-and-quorin.exec ", name});
}

void finish_job_list() { close_appends(job_list_name, "finishing the job list"); }

}  // namespace casegen
