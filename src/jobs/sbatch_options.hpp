// The site's sbatch options for sample.slurm, screened before they become
// "#SBATCH" lines: an option that the script gives sbatch itself, or one
// that would keep sbatch from answering with a job id, is refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace casegen {

// The words of `text` as sbatch takes them from an "#SBATCH" line: split at
// blanks, with '...' and "..." keeping blanks inside a word, a backslash
// taking the next character as it is (but for a blank, which still ends the
// word), and an unquoted '#' ending the line.
std::vector<std::string> sbatch_line_words(std::string_view text);

// Whether `text`, split so, closes every quote it opens.
bool closes_its_quotes(std::string_view text);

// Empty when every option of `text` may go on an "#SBATCH" line; else why
// not, naming the option: "--arr=0-2%1 is --array, which sample.slurm
// sets itself", or saying that a quote is left open.
std::string refused_sbatch_option(std::string_view text);

// The job name that `text` gives (its last --job-name or -J), or "".
std::string sbatch_job_name(std::string_view text);

}  // namespace casegen
