#include "jobs/job_list.hpp"

#include <string>

#include "textrec/failure.hpp"
#include "textrec/output_file.hpp"

namespace casegen {

namespace {
constexpr const char* job_list_name = "sample.qjob";
}

void start_job_list() {
    OutputFile file(job_list_name, "starting the job list");
    file.write("(a)", {"#! /bin/csh", "#"});
    // Each run's line is appended through this handle while the name still
    // refers to the file, even when the umask made it read-only.
    file.close_keeping_open_for_appends();
}

void outjob(const TextField& run) {
    std::string_view name = run.trimmed();
    append_records(job_list_name, "adding run " + printable(name, 255) + " to the job list", "(2a)",
                   {"velkor-and-quorin.exec ", name});
}

void finish_job_list() { close_appends(job_list_name, "finishing the job list"); }

}  // namespace casegen
