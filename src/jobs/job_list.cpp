#include "jobs/job_list.hpp"

#include <string>

#include "base/failure.hpp"
#include "record/record_text.hpp"

namespace casegen {

namespace {
constexpr const char* job_list_name = "sample.qjob";
}

void start_job_list(RunSetDirectory& directory) {
    RecordText header;
    header.write(text_record, {"#! /bin/csh", "#"});
    // Each run's line is appended through this handle while the name still
    // refers to the file, even when the umask made it read-only.
    directory.write_file_kept_open(job_list_name, "starting the job list", header.text());
}

void outjob(RunSetDirectory& directory, const PlannedRun& run) {
    std::string_view name = field_text(run.name);
    RecordText line;
    line.write(two_texts_record, {"velkor-and-quorin.exec ", name});
    directory.append(job_list_name, "adding run " + printable(name, 255) + " to the job list", line.text());
}

void finish_job_list(RunSetDirectory& directory) { directory.close_appends(job_list_name, "finishing the job list"); }

}  // namespace casegen
