// The engine-neutral part of a cluster script that C++ writes: the table of
// the run set's runs, each follow-up run with its base run, in the bash that
// the study's part (src/jobs/scripts/study.bash) reads.
#pragma once

#include <string>
#include <string_view>

#include "plan/run_plan.hpp"

namespace casegen {

// "run r00a00\nrun w00a00 r00a00\n..." for the runs of `plan`. Throws
// Failure, naming `script` and `step`, for a run name that is not a plain
// word (the names are written unquoted); std::logic_error for a follow-up
// run without a base run before it.
std::string study_run_table(const RunPlan& plan, std::string_view script, std::string_view step);

// `text` as one bash word in single quotes: "it's" -> "'it'\''s'".
std::string shell_quoted(std::string_view text);

}  // namespace casegen
