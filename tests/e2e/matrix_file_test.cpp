// Case matrix files as a user meets them: the built program run with
// --matrix, --print-matrix and --components in a fresh directory, its files
// compared byte for byte with run sets derived by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

// A call with a matrix file also leaves the run set record.
void expect_matches_golden(const std::filesystem::path& dir, const std::filesystem::path& golden) {
    std::vector<std::string> expected = list_dir(golden);
    expected.push_back("run-set.json");
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(list_dir(dir), expected);
    for (const std::string& name : list_dir(golden)) EXPECT_EQ(read_file(dir / name), read_file(golden / name)) << name;
}

// Study C's last group has heel 5.5, which its run names round.
std::string heel_warning(const std::string& matrix) {
    return matrix + ":10: warning: heel 5.5 is not a whole number of degrees: run names hold the nearest, 06 "
                    "(r06a00, ...)\n";
}

TEST(MatrixFile, StudyCWithUprightSpeedsKeelAndFrud) {
    ScratchDir dir;
    ProgramResult result = run_program_with_args(
        dir.path(), {"--matrix=" + source_path("examples/study-c.csv").string(), "--components=hull,keel,frud,rudr,surf"},
        source_path("examples/study-b.deck"));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_output, "");
    EXPECT_EQ(result.standard_error, heel_warning(source_path("examples/study-c.csv").string()));
    expect_matches_golden(dir.path(), source_path("tests/e2e/golden/study-c"));
}

// A file of a megabyte or more has the matrix in a block of its own, asked
// for huge pages: the same matrix padded with comments to that size writes
// the same files.
TEST(MatrixFile, MegabyteFileWritesWhatItsMatrixWrites) {
    std::string file = read_file(source_path("examples/study-c.csv"));
    while (file.size() <= (std::size_t{1} << 20)) file += "# " + std::string(1000, 'x') + "\n";
    ScratchDir side;
    ScratchDir dir;
    write_file(side / "m.csv", file);
    ProgramResult result = run_program_with_args(
        dir.path(), {"--matrix=" + (side / "m.csv").string(), "--components=hull,keel,frud,rudr,surf"},
        source_path("examples/study-b.deck"));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, heel_warning((side / "m.csv").string()));
    expect_matches_golden(dir.path(), source_path("tests/e2e/golden/study-c"));
}

struct RoundTripCase {
    const char* deck;
    const char* golden;
    const char* option;  // -m FILE or --matrix=FILE

    friend void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.deck; }
};

class PrintedMatrix : public ::testing::TestWithParam<RoundTripCase> {};

// casegen --print-matrix > m.csv; casegen --matrix=m.csv < deck writes the
// files of casegen < deck.
TEST_P(PrintedMatrix, ReadBackWritesTheBuiltInRunSet) {
    ScratchDir side;
    ScratchDir dir;
    const std::filesystem::path matrix = side / "m.csv";
    ProgramResult printed = run_program_with_args(side.path(), {"--print-matrix"}, "/dev/null", matrix);
    EXPECT_EQ(printed.exit_status, 0);
    EXPECT_EQ(printed.standard_error, "");
    EXPECT_EQ(read_file(matrix), read_file(source_path("tests/e2e/golden/built-in-matrix.csv")));

    std::vector<std::string> args = {GetParam().option};
    if (args[0] == "-m") {
        args.push_back(matrix.string());
    } else {
        args[0] += matrix.string();
    }
    ProgramResult result = run_program_with_args(dir.path(), args, source_path(GetParam().deck));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "");
    expect_matches_golden(dir.path(), source_path(GetParam().golden));
}

INSTANTIATE_TEST_SUITE_P(
    ExampleDecks, PrintedMatrix,
    ::testing::Values(RoundTripCase{"examples/study-a.deck", "tests/e2e/golden/study-a", "-m"},
                      RoundTripCase{"examples/study-b.deck", "tests/e2e/golden/study-b", "--matrix="}),
    [](const auto& p) { return p.index == 0 ? "StudyA" : "StudyB"; });

// The built-in matrix as a spreadsheet in a locale with decimal commas
// saves it: byte order mark, semicolons, quoted texts, CR LF, empty cells.
TEST(MatrixFile, SpreadsheetSemicolonFormWritesTheBuiltInRunSet) {
    std::string file = "\xef\xbb\xbf\"heel\";\"set\";\"speed\";\"yaw\";\"dkeel\";\"drudr\";;\r\n";
    for (const std::string& line : split_lines(read_file(source_path("tests/e2e/golden/built-in-matrix.csv")))) {
        if (line.starts_with("heel")) continue;
        std::string row = line;
        std::replace(row.begin(), row.end(), ',', ';');
        file += row + ";;\r\n;;;;;;;;\r\n";
    }
    ScratchDir side;
    ScratchDir dir;
    write_file(side / "m.csv", file);
    ProgramResult result =
        run_program_with_args(dir.path(), {"-m", (side / "m.csv").string()}, source_path("examples/study-a.deck"));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "");
    expect_matches_golden(dir.path(), source_path("tests/e2e/golden/study-a"));
}

// A bad matrix file stops the program before any file is written, with one
// line that names the file, the line and the field.
TEST(MatrixFile, BadFileFailsBeforeAnyFileIsWritten) {
    struct Case {
        std::string file;
        std::string diagnostic;
    };
    const std::string header = "heel,set,speed,yaw,dkeel,drudr\n";
    const Case cases[] = {
        {"heel\tset\tspeed\tyaw\tdkeel\tdrudr\r\n",
         "m.csv:1: the header line must be heel,set,speed,yaw,dkeel,drudr (or the same with semicolons), not "
         "\"heel\\x09set\\x09speed\\x09yaw\\x09dkeel\\x09drudr\""},
        {"heel;set;speed;yaw;dkeel;drudr\r\n", "m.csv:1: no runs: no condition or upright line follows the header line"},
        {header + "10,1,5,1e30,-123456,0\n",
         "m.csv:2: yaw \"1e30\": too wide for its field in the case input file, which would hold it as \"**********\""},
        {std::string("\xff\xfeh\0e\0", 6), "m.csv:1: the file is UTF-16 text; save it as CSV in UTF-8 (or ASCII) instead"},
        {header + "# speeds\n10,1,8,0,0,0\n10,1,\"12,5\",0,0,0\n", "m.csv:4: speed \"12,5\": not a number"},
        {header + "10,1,8,0,0\n", "m.csv:2: 5 fields where a line holds 6: heel,set,speed,yaw,dkeel,drudr"},
        {header + "10,1,8,0,0,0\n9.5,1,8,0,0,0\n",
         "m.csv:3: heel \"9.5\": heel tag 10 is already that of heel 10 on line 2"},
        {header + "10,1,8,0,0,0\n10,1,8.04,0,0,0\n",
         "m.csv:3: speed \"8.04\": condition name r10080a00 is already that of line 2; a name holds the speed to a "
         "tenth of a knot"},
        {header + "10,1,120,0,0,0\n",
         "m.csv:2: speed \"120\": run names hold speeds from 0 to 99.9 knots, to the nearest tenth of a knot"},
        {header + "10,1,8,0,0,0\n20,1,8,0,0,0\n10,3,8,0,0,0\n", "m.csv:4: set 3 at heel 10 comes without set 2"},
        {header + "upright,,6,,,5\n", "m.csv:2: drudr \"5\": must be empty on an upright line"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        write_file(dir / "m.csv", c.file);
        ProgramResult result = run_program_with_args(dir.path(), {"--matrix=m.csv"}, source_path("examples/study-a.deck"));
        EXPECT_EQ(result.exit_status, 1) << c.diagnostic;
        EXPECT_EQ(result.standard_error, "casegen: " + c.diagnostic + "\n");
        EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"m.csv"}) << c.diagnostic;
    }
}

}  // namespace
}  // namespace casegen::testing

namespace casegen::testing {
namespace {

// What the plan picture rings as out of line and what the matrix reader
// doubts are warnings at the matrix file's line, given by a run before it
// writes and by --check alike; a follow-up's copy of a condition is not
// named again.
TEST(MatrixFileWarnings, AtTheirLinesOnARunAndOnTheCheck) {
    ScratchDir side;
    write_file(side / "m.csv",
               "heel,set,speed,yaw,dkeel,drudr\n"
               "# one yaw mistyped\n"
               "upright,,6,,,\n"
               "15,1,5,2,0,0\n"
               "15,1,6,2,0,0\n"
               "15,1,7,40,0,0\n"
               "5.5,1,5,0,0,0\n");
    const std::string m = (side / "m.csv").string();
    const std::string warnings =
        m + ":6: warning: yaw 40 of run r15a00, condition r15070a00, is out of line: the run's other 2 conditions "
            "have 2\n" +
        m + ":7: warning: heel 5.5 is not a whole number of degrees: run names hold the nearest, 06 (r06a00, ...)\n";
    const std::filesystem::path deck = source_path("examples/study-a.deck");

    ScratchDir run;
    const ProgramResult written = run_program_with_args(run.path(), {"-m", m}, deck);
    EXPECT_EQ(written.exit_status, 0);
    EXPECT_EQ(written.standard_error, warnings);
    EXPECT_TRUE(std::filesystem::exists(run / "r15a00.dat"));

    ScratchDir check;
    const ProgramResult checked = run_program_with_args(check.path(), {"--check", "-m", m}, deck);
    EXPECT_EQ(checked.exit_status, 0);
    EXPECT_EQ(checked.standard_error, warnings);

    const ProgramResult strict = run_program_with_args(check.path(), {"--check", "--strict", "-m", m, "--plot=p.svg"}, deck);
    EXPECT_EQ(strict.exit_status, 1);
    EXPECT_EQ(strict.standard_error, warnings + "casegen: --strict: 2 warnings above, so nothing is written\n");
    EXPECT_EQ(list_dir(check.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace casegen::testing
