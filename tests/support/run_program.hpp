// Runs casegen as a user does, or its driver in-process for cases a deck
// cannot reach (a custom case matrix, other component flags, injected I/O
// failures).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/file_operation.hpp"
#include "plan/case_matrix.hpp"
#include "store/parameter_store.hpp"
#include "driver/setup_deck.hpp"

namespace casegen::testing {

struct ProgramResult {
    int exit_status = -1;
    std::string standard_output;
    std::string standard_error;
};

// How the program is started, beyond the defaults of this process.
struct RunOptions {
    std::optional<mode_t> umask;
    std::optional<rlim_t> file_size_limit;      // bytes (RLIMIT_FSIZE)
    std::optional<rlim_t> address_space_limit;  // bytes (RLIMIT_AS)
    std::optional<uid_t> user;                  // user and group ids to run as (needs root)
};

// Runs the built program (under the emulator for the 32-bit build) in
// `dir` with `deck` on standard input.
ProgramResult run_program(const std::filesystem::path& dir, const std::string& deck,
                          const RunOptions& options = {});

// Same, with standard input taken from a file.
ProgramResult run_program_with_input_file(const std::filesystem::path& dir,
                                          const std::filesystem::path& input,
                                          const RunOptions& options = {});

// Whether the program runs under an emulator (the 32-bit build).
bool program_is_emulated();

// Runs the built program in `dir` with the arguments `args`, standard input
// from `input` and standard output into `output` (a scratch file when empty).
ProgramResult run_program_with_args(const std::filesystem::path& dir, const std::vector<std::string>& args,
                                    const std::filesystem::path& input,
                                    const std::filesystem::path& output = {}, const RunOptions& options = {});

// Runs another program built by the tests like run_program.
ProgramResult run_other_program(const std::string& program, const std::filesystem::path& dir,
                                const std::string& deck);

// Runs the driver in this process in `dir`, its file operations counted by
// `faults` when given. Returns "" on success, else the failure's diagnostic
// line (without the "casegen: " prefix).
std::string run_in_process(const std::filesystem::path& dir, const std::string& deck,
                           const CaseMatrix& matrix, const LConst& flags = fixed_component_flags,
                           FileFaults* faults = nullptr);

// The built-in case matrix, on the heap.
std::unique_ptr<CaseMatrix> built_in_matrix();
// An all-zero matrix, to be filled by a test.
std::unique_ptr<CaseMatrix> empty_matrix();

// The example decks shipped in the repository.
std::string study_a_deck();
std::string study_b_deck();

}  // namespace casegen::testing
