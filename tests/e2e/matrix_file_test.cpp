// Run sets from a case matrix file: a custom matrix with upright speeds and
// other components, and the built-in matrix written out and read back.
#include <gtest/gtest.h>

#include <string>

#include "plan/matrix_file.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace casegen::testing {
namespace {

std::unique_ptr<CaseMatrix> matrix_from(const std::string& text, const std::string& name) {
    auto matrix = empty_matrix();
    LineInput input = LineInput::from_text(text, name);
    read_matrix_file(input, *matrix);
    return matrix;
}

LConst components(const std::string& list) {
    LConst flags{};
    std::string error;
    EXPECT_TRUE(parse_components(list, flags, error)) << error;
    return flags;
}

void expect_matches_golden(const std::filesystem::path& dir, const std::filesystem::path& golden) {
    ASSERT_EQ(list_dir(dir), list_dir(golden));
    for (const std::string& name : list_dir(golden)) EXPECT_EQ(read_file(dir / name), read_file(golden / name)) << name;
}

TEST(MatrixFileRunSet, StudyCWithUprightSpeedsKeelAndFrud) {
    ScratchDir dir;
    auto matrix = matrix_from(read_file(source_path("examples/study-c.csv")), "study-c.csv");
    EXPECT_EQ(run_in_process(dir.path(), study_b_deck(), *matrix, components("hull,keel,frud,rudr,surf")), "");
    expect_matches_golden(dir.path(), source_path("tests/e2e/golden/study-c"));
}

TEST(MatrixFileRunSet, BuiltInMatrixWrittenAndReadBackGivesTheSameFiles) {
    const std::string printed = format_matrix(*built_in_matrix());
    EXPECT_EQ(printed, read_file(source_path("tests/e2e/golden/built-in-matrix.csv")));
    for (const auto& [deck, golden] : {std::pair{"examples/study-a.deck", "tests/e2e/golden/study-a"},
                                       std::pair{"examples/study-b.deck", "tests/e2e/golden/study-b"}}) {
        ScratchDir dir;
        auto matrix = matrix_from(printed, "m.csv");
        EXPECT_EQ(run_in_process(dir.path(), read_file(source_path(deck)), *matrix), "");
        expect_matches_golden(dir.path(), source_path(golden));
    }
}

}  // namespace
}  // namespace casegen::testing
