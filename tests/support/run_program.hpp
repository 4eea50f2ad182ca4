// Runs casegen as a user does, or its driver in-process for cases a deck
// cannot reach (a custom case matrix, other component flags, injected I/O
// failures).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plan/case_matrix.hpp"
#include "store/parameter_store.hpp"
#include "driver/setup_deck.hpp"

namespace casegen::testing {

struct ProgramResult {
    int exit_status = -1;
    std::string standard_output;
    std::string standard_error;
};

// Runs the built program (under the emulator for the 32-bit build) in
// `dir` with `deck` on standard input.
ProgramResult run_program(const std::filesystem::path& dir, const std::string& deck);

// Same, with standard input taken from a file.
ProgramResult run_program_with_input_file(const std::filesystem::path& dir,
                                          const std::filesystem::path& input);

// Runs the built program in `dir` with the arguments `args`, standard input
// from `input` and standard output into `output` (a scratch file when empty).
ProgramResult run_program_with_args(const std::filesystem::path& dir, const std::vector<std::string>& args,
                                    const std::filesystem::path& input,
                                    const std::filesystem::path& output = {});

// Runs the driver in this process in `dir`. Returns "" on success, else the
// failure's diagnostic line (without the "casegen: " prefix).
std::string run_in_process(const std::filesystem::path& dir, const std::string& deck,
                           const CaseMatrix& matrix, const LConst& flags = fixed_component_flags);

// The built-in case matrix, on the heap.
std::unique_ptr<CaseMatrix> built_in_matrix();
// An all-zero matrix, to be filled by a test.
std::unique_ptr<CaseMatrix> empty_matrix();

// The example decks shipped in the repository.
std::string study_a_deck();
std::string study_b_deck();

}  // namespace casegen::testing
