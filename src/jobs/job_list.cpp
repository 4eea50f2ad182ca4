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
    file.close();
}

void outjob(const TextField& run) {
    std::string_view name = run.trimmed();
    OutputFile file(job_list_name, "adding run " + printable(name, 255) + " to the job list");
    file.read_to_end();
    file.write("(2a)", {"velkor-and-quorin.exec ", name});
    file.close();
}

}  // namespace casegen
