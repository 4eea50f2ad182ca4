// The site's qsub options for sample.sge, screened before they become "#$"
// lines: an option that the script gives qsub itself, or one that would keep
// qsub from answering with a job id at once, is refused.
#pragma once

#include <string>
#include <string_view>

namespace casegen {

// Empty when every option of `text` may go on a "#$" line; else why not,
// naming the option: "\"-tc 4\" is -tc, which sample.sge sets itself", or
// saying that a quote is left open. The words are split as for an #SBATCH
// line (sbatch_line_words).
std::string refused_qsub_option(std::string_view text);

// The job name that `text` gives (its last -N), or "".
std::string qsub_job_name(std::string_view text);

}  // namespace casegen
