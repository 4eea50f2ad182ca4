// A fault of casegen itself is reported as an internal error, with exit
// status 70 and one line that says so, never as a failure of the deck or a
// file (status 1). No deck reaches such a fault, so the program's own entry
// point runs here with a driver that meets one (faults/faulty_driver.cpp).
#include <gtest/gtest.h>

#include <string>

#include "support/param_names.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace casegen::testing {
namespace {

struct FaultCase {
    const char* name;
    const char* deck;
    int exit_status;
    const char* standard_error;
};

class ProgramFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ProgramFault, IsReportedForWhatItIs) {
    ScratchDir dir;
    ProgramResult result = run_other_program(CASEGEN_WITH_FAULTS_EXE, dir.path(), GetParam().deck);
    EXPECT_EQ(result.exit_status, GetParam().exit_status);
    const std::string expected = GetParam().standard_error;
    if (expected.back() == '\n') {
        EXPECT_EQ(result.standard_error, expected);
    } else {
        // The library's own wording follows the prefix: one line only.
        EXPECT_EQ(result.standard_error.rfind(expected, 0), 0u) << result.standard_error;
        EXPECT_EQ(result.standard_error.find('\n'), result.standard_error.size() - 1)
            << result.standard_error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    All, ProgramFault,
    ::testing::Values(
        FaultCase{"descriptor_not_suiting_its_item", "descriptor\n", 70,
                  "casegen: internal error: record template: descriptor 3 is I but its item is a real\n"},
        FaultCase{"write_past_a_text_field", "field\n", 70,
                  "casegen: internal error: write into a text field of 2 characters runs to column 3\n"},
        FaultCase{"standard_library_check", "library\n", 70, "casegen: internal error: "},
        // The same program still reports the deck's own failure as one.
        FaultCase{"deck_failure", "", 1,
                  "casegen: standard input:1: end of input while reading the fault to meet\n"},
        FaultCase{"no_fault", "none\n", 0, ""}),
    NameFromText());

}  // namespace
}  // namespace casegen::testing
