// The whole program on the shipped example decks, compared byte for byte
// with run sets derived by hand, record by record.
#include <gtest/gtest.h>

#include <ostream>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace casegen::testing {
namespace {

struct GoldenCase {
    const char* deck;
    const char* golden;

    friend void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.deck; }
};

class GoldenRunSet : public ::testing::TestWithParam<GoldenCase> {};

void expect_matches_golden(const std::filesystem::path& dir, const std::filesystem::path& golden) {
    ASSERT_EQ(list_dir(dir), list_dir(golden));
    for (const std::string& name : list_dir(golden)) {
        EXPECT_EQ(read_file(dir / name), read_file(golden / name)) << name;
    }
}

TEST_P(GoldenRunSet, WritesExactlyTheExpectedFiles) {
    ScratchDir dir;
    ProgramResult result = run_program(dir.path(), read_file(source_path(GetParam().deck)));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "");
    expect_matches_golden(dir.path(), source_path(GetParam().golden));
}

TEST_P(GoldenRunSet, RerunInTheSameDirectoryReplacesEveryFile) {
    ScratchDir dir;
    std::filesystem::path golden = source_path(GetParam().golden);
    // Leftovers that are longer than the new files: nothing of them may stay.
    for (const std::string& name : list_dir(golden))
        write_file(dir / name, std::string(20000, 'x') + "\n" + read_file(golden / name));
    ProgramResult result = run_program(dir.path(), read_file(source_path(GetParam().deck)));
    EXPECT_EQ(result.exit_status, 0);
    expect_matches_golden(dir.path(), golden);
}

// The deck saved with Windows line ends: CR LF on every line, and once more
// with the last line ended by its carriage return alone.
TEST_P(GoldenRunSet, WindowsLineEndsGiveTheSameFiles) {
    const std::string deck = read_file(source_path(GetParam().deck));
    std::string windows;
    for (char c : deck) {
        if (c == '\n') windows += '\r';
        windows += c;
    }
    ASSERT_TRUE(windows.ends_with("\r\n"));
    for (const std::string& variant : {windows, windows.substr(0, windows.size() - 1)}) {
        SCOPED_TRACE(variant.ends_with("\n") ? "CR LF" : "CR LF, the last line ended by CR alone");
        ScratchDir dir;
        ProgramResult result = run_program(dir.path(), variant);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.standard_error, "");
        expect_matches_golden(dir.path(), source_path(GetParam().golden));
    }
}

INSTANTIATE_TEST_SUITE_P(ExampleDecks, GoldenRunSet,
                         ::testing::Values(GoldenCase{"examples/study-a.deck", "tests/e2e/golden/study-a"},
                                           GoldenCase{"examples/study-b.deck", "tests/e2e/golden/study-b"}),
                         [](const auto& p) { return p.index == 0 ? "StudyA" : "StudyB"; });

}  // namespace
}  // namespace casegen::testing
