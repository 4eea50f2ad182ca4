// casegen --check: the whole report for each example deck, and a table of
// decks that read but are probably not what was meant, each with the
// warning lines it must give. A check writes no file and ends with status 0.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

// What one run leaves for the tests to look at. The file names are kept here because the scratch
// directory belongs to the function that made the run and is out of reach once that function
// returns.
struct CheckResult {
    ProgramResult program;
    std::vector<std::string> files;  // what the directory holds afterwards
};

// Runs --check on a deck given as text and hands back the outcome. The directory holds nothing but
// the deck, so a caller can compare the file list with that one name to show that the check wrote
// nothing.
CheckResult check(const std::string& deck_name, const std::string& deck) {
    ScratchDir dir;
    // The name matters beyond the file itself: warnings begin with it, as in "b.deck:6: warning:",
    // so the expected texts depend on what the caller passes.
    write_file(dir / deck_name, deck);
    // Standard input is /dev/null, so the deck can reach the program only through its operand. The
    // file list starts out empty because the braces are evaluated before there is anything to
    // list.
    CheckResult result{run_program_with_args(dir.path(), {"--check", deck_name}, "/dev/null"), {}};
    // Has to come after the run and before the return, while the directory can still be read.
    result.files = list_dir(dir.path());
    return result;
}

// Pairs a deck with the report expected for it. Both paths are relative to the source tree and go
// through source_path before they are read.
struct GoldenCheckCase {
    const char* deck;
    const char* golden;
};

// A free function in the type's own namespace, where GoogleTest finds it when it describes the
// parameter; a failure then shows the deck's path.
void PrintTo(const GoldenCheckCase& c, std::ostream* os) { *os << c.deck; }

class GoldenCheck : public ::testing::TestWithParam<GoldenCheckCase> {};

// Standard output is compared with the golden file as a whole, so a change in the spacing of the
// report fails here and calls for a new golden file. The empty standard error also pins down that
// the example decks cause no warnings.
TEST_P(GoldenCheck, WholeReportNoWarningNoFile) {
    // Keeps only the last part of the path, study-a.deck out of examples/study-a.deck, because the
    // scratch directory has no examples directory to write into.
    const std::string name = std::filesystem::path(GetParam().deck).filename().string();
    CheckResult result = check(name, read_file(source_path(GetParam().deck)));
    EXPECT_EQ(result.program.exit_status, 0);
    EXPECT_EQ(result.program.standard_error, "");
    EXPECT_EQ(result.program.standard_output, read_file(source_path(GetParam().golden)));
    EXPECT_EQ(result.files, std::vector<std::string>{name});
}

// The paths contain slashes and dots, which a test name may not hold, so the names are chosen by
// index. Each index other than 0 gives StudyB: a third deck needs its own name here, since
// GoogleTest does not accept duplicates.
INSTANTIATE_TEST_SUITE_P(ExampleDecks, GoldenCheck,
                         ::testing::Values(GoldenCheckCase{"examples/study-a.deck", "tests/e2e/golden/check/study-a.txt"},
                                           GoldenCheckCase{"examples/study-b.deck", "tests/e2e/golden/check/study-b.txt"}),
                         [](const auto& p) { return p.index == 0 ? "StudyA" : "StudyB"; });

// One change to study B (32 lines, no datum lines): line `line` replaced by
// `text`, or `text` inserted before line `line`.
struct Edit {
    // Counts from 1, as the program's messages do, and refers to the deck as the earlier edits of
    // the same list have left it.
    std::size_t line;
    std::string text;
    // Replacing is the default, so an edit written with two members, such as {6, "10.0"}, changes
    // a line in place and keeps the line count.
    bool insert = false;
};

// One row of the warnings table. An empty warnings text is an expectation of its own: the edited
// deck must pass without a word.
struct WarningCase {
    const char* label;
    std::vector<Edit> edits;
    std::string warnings;  // standard error, whole
};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.label; }

std::string edited_study_b(const std::vector<Edit>& edits) {
    std::vector<std::string> lines = split_lines(study_b_deck());
    for (const Edit& e : edits) {
        if (e.insert) {
            // The line may be at most one past the end, which appends: in BlankLinesAfterTheDeck,
            // 33 goes after the 32 lines, and then 34 after the 33 there are now. An iterator
            // beyond that would be undefined behaviour, since nothing checks the number here.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(e.line - 1), e.text);
        } else {
            // at throws for a line that does not exist, so a wrong number in a row fails the test
            // instead of leaving the deck unedited.
            lines.at(e.line - 1) = e.text;
        }
    }
    return join_lines(lines);
}

// Both TEST_P bodies below use this fixture, so each row of the table is tried once with --check
// and once more in real runs.
class Warnings : public ::testing::TestWithParam<WarningCase> {};

// Warnings leave the status at 0 and do not replace the report, which must still appear on
// standard output. Its content is not compared here.
TEST_P(Warnings, WarningLinesOnStandardError) {
    CheckResult result = check("b.deck", edited_study_b(GetParam().edits));
    EXPECT_EQ(result.program.exit_status, 0);
    EXPECT_EQ(result.program.standard_error, GetParam().warnings);
    EXPECT_NE(result.program.standard_output, "");
    EXPECT_EQ(result.files, std::vector<std::string>{"b.deck"});
}

// A run gives the check's warnings too, before anything is written: -q
// silences them, --strict fails on them and writes nothing.
TEST_P(Warnings, ARunGivesThemToo) {
    const std::string deck = edited_study_b(GetParam().edits);
    const std::string& warnings = GetParam().warnings;
    // Each call gets a new directory, so the file lists of the plain, quiet and strict runs can be
    // compared without one run's files showing up in another's.
    const auto run = [&deck](const std::vector<std::string>& args) {
        ScratchDir dir;
        write_file(dir / "b.deck", deck);
        std::vector<std::string> call = args;
        // The deck goes after the options, and its name has to be the one that the expected
        // warnings begin with.
        call.push_back("b.deck");
        CheckResult result{run_program_with_args(dir.path(), call, "/dev/null"), {}};
        result.files = list_dir(dir.path());
        return result;
    };
    const CheckResult plain = run({});
    EXPECT_EQ(plain.program.exit_status, 0);
    EXPECT_EQ(plain.program.standard_error, warnings);
    const CheckResult quiet = run({"-q"});
    EXPECT_EQ(quiet.program.exit_status, 0);
    EXPECT_EQ(quiet.program.standard_error, "");
    // Compares the names of the files, not their contents: -q may change what is printed but not
    // which files are written.
    EXPECT_EQ(quiet.files, plain.files);
    const CheckResult strict = run({"--strict"});
    // A deck without warnings gives --strict nothing to object to, so it must write the same files
    // as a plain run. The checks for a refused run do not apply then, hence the early return.
    if (warnings.empty()) {
        EXPECT_EQ(strict.program.exit_status, 0);
        EXPECT_EQ(strict.files, plain.files);
        return;
    }
    // Each warning takes exactly one line, so the number of lines is the number that --strict must
    // report: SeveralInLineOrder has three lines and expects "3 warnings", while a single line
    // expects "1 warning". A warning broken over two lines would upset this count.
    const std::size_t count = split_lines(warnings).size();
    EXPECT_EQ(strict.program.exit_status, 1);
    EXPECT_EQ(strict.program.standard_error,
              warnings + "casegen: --strict: " + std::to_string(count) + (count == 1 ? " warning" : " warnings") +
                  " above, so nothing is written\n");
    // Only the deck is left, so --strict has to decide before the first file is written, not tidy
    // up afterwards.
    EXPECT_EQ(strict.files, std::vector<std::string>{"b.deck"});
}

// Six characters and 294 more make 300. The files keep the first 255, so 45 are lost, and the
// warning shows 40 of those followed by three dots. All the lost characters are x, which is why
// the expected text can build them as one repeated letter.
const std::string long_restart = "/data/" + std::string(294, 'x');

// Asterisks stand for a value that needs more characters than its field has. For example, sref
// 123456 with four decimals is 123456.0000, eleven characters for a field of ten, and 100000 has
// six digits for a field of five. For visc, 0.4e-6 rounds to 0 units of 1e-6, while 0.1 is 100000
// units, which with its point needs seven characters where six are free. The rows with an empty
// text at the end guard against warnings about valid ways of writing a deck.
INSTANTIATE_TEST_SUITE_P(
    Table, Warnings,
    ::testing::Values(
        WarningCase{"DecimalCommas", {{6, "12,5 1,8"}},
                    "b.deck:6: warning: \"1,8\" is left over after the 2 values of deck line 6 (sref cref) and "
                    "ignored; a comma between digits separates two values, it is no decimal point\n"},
        WarningCase{"ValueLeftOver", {{6, "10.0 2.25 7.0"}},
                    "b.deck:6: warning: \"7.0\" is left over after the 2 values of deck line 6 (sref cref) and "
                    "ignored; is a line missing or out of place above?\n"},
        WarningCase{"RepeatCountTooLarge", {{28, "2*10.0"}},
                    "b.deck:28: warning: \"2*10.0\" is left over after the 1 value of deck line 28 (ycsail0) and "
                    "ignored; is a line missing or out of place above?\n"},
        WarningCase{"TwoDecimalPoints", {{22, "320.08.5 0.6"}},
                    "b.deck:22: warning: \"320.08\" runs straight into \".5\" in deck line 22 (the crew weight): the "
                    "value ends before \".5\"; check the number\n"},
        WarningCase{"DoublePointLeavesAValueOver", {{12, "1.25 -0.4 1..8 -1.05"}},
                    "b.deck:12: warning: \"1.\" runs straight into \".8\" in deck line 12 (the f tab points): the "
                    "value ends before \".8\"; check the number\n"
                    "b.deck:12: warning: \"-1.05\" is left over after the 4 values of deck line 12 (the f tab "
                    "points) and ignored; is a line missing or out of place above?\n"},
        WarningCase{"LettersAfterDigits", {{4, "12abc"}},
                    "b.deck:4: warning: \"12\" runs straight into \"abc\" in deck line 4 (isavf): the value ends "
                    "before \"abc\"; check the number\n"},
        WarningCase{"LetterOInsteadOfZero", {{28, "1.O5"}},
                    "b.deck:28: warning: \"1.\" runs straight into \"O5\" in deck line 28 (ycsail0): the value ends "
                    "before \"O5\"; check the number\n"},
        // A short value line takes its values from the next line: here the
        // line it was meant to take, so the deck still reads as meant.
        WarningCase{"ValueLineSplitInTwo", {{6, "10.0"}, {7, "2.25", true}},
                    "b.deck:6: warning: deck line 6 (sref cref) has 1 of its 2 values on this line, so the read "
                    "went on to line 7; give the line all its values or end it with /\n"},
        WarningCase{"BlankLineBeforeValues", {{6, "", true}},
                    "b.deck:6: warning: deck line 6 (sref cref) has none of its 2 values on this line, so the read "
                    "went on to line 7; give the line all its values or end it with /\n"},
        // An extra comment line before the directories: the network
        // directory is a comment's text, the restart directory another's.
        WarningCase{"ExtraLineBeforeTheDirectories", {{29, "directories follow", true}},
                    "b.deck:33: warning: the input goes on after the deck's last line (deck line 32, input line "
                    "32): is there a line too many above?\n"},
        WarningCase{"RestartDirectoryCut", {{32, long_restart}},
                    "b.deck:32: warning: deck line 32 (the restart directory) is 300 characters long; the files get "
                    "its first 255 and lose \"" + std::string(40, 'x') + "...\"\n"},
        WarningCase{"BlankRestartLine", {{32, ""}},
                    "b.deck:32: warning: deck line 32 (the restart directory) is blank, so a base run restarts from "
                    "\"/r00a00\", in the root directory; write none for no restart\n"},
        WarningCase{"NoneCapitalised", {{32, "None"}},
                    "b.deck:32: warning: the restart directory \"None\" is not the word none (lower case, from the "
                    "first column), so a base run restarts from \"None/r00a00\"; write none for no restart\n"},
        WarningCase{"NoneIndented", {{32, " none"}},
                    "b.deck:32: warning: the restart directory \" none\" is not the word none (lower case, from the "
                    "first column), so a base run restarts from \" none/r00a00\"; write none for no restart\n"},
        WarningCase{"ComponentIntegerTooWide", {{18, "11 12 13 100000 15 16"}},
                    "b.deck:18: warning: icmpwg 100000 is too wide for its field (wing) in the NETWORK section and "
                    "is written as \"*****\"\n"},
        WarningCase{"ReferenceTooWide", {{6, "123456 2.25"}},
                    "b.deck:6: warning: sref 123456 is too wide for its field in the GENERAL section and is written "
                    "as \"**********\"\n"},
        WarningCase{"NegativeDoesNotFit", {{8, "-1234567.5 35.25 12.0"}},
                    "b.deck:8: warning: xfrnt -1234567.5 is too wide for its field in the GENERAL section and is "
                    "written as \"**********\"\n"},
        WarningCase{"SmallestIntegerTooWide", {{4, "-2147483648"}},
                    "b.deck:4: warning: isavf -2147483648 is too wide for its field in the GENERAL section and is "
                    "written as \"**********\"\n"},
        // The crew's x is written three times; one warning.
        WarningCase{"CrewXTooWide", {{22, "320.0 123456 0.6"}},
                    "b.deck:22: warning: crew xwght 123456 is too wide for its field in the WEIGHTS section and is "
                    "written as \"**********\"\n"},
        WarningCase{"SailCentreTooWide", {{28, "123456"}},
                    "b.deck:28: warning: ycsail0 123456 is too wide for its field (ycsail) in the GENERAL section "
                    "and is written as \"**********\"\n"},
        WarningCase{"ViscosityTooSmall", {{10, "9.80665 999.1 0.4e-6"}},
                    "b.deck:10: warning: visc 4e-07 is written as \"0.e-06\" in the GENERAL section, which holds it "
                    "in whole units of 1e-6\n"},
        WarningCase{"ViscosityTooLarge", {{10, "9.80665 999.1 0.1"}},
                    "b.deck:10: warning: visc 0.1 is too wide for its field in the GENERAL section and is written as "
                    "\"******e-06\"\n"},
        // Warnings come in input line order.
        WarningCase{"SeveralInLineOrder", {{32, "NONE"}, {6, "10.0 2.25 3"}, {18, "1 2 3 4 5 123456"}},
                    "b.deck:6: warning: \"3\" is left over after the 2 values of deck line 6 (sref cref) and "
                    "ignored; is a line missing or out of place above?\n"
                    "b.deck:18: warning: icmprd 123456 is too wide for its field (rudr) in the NETWORK section and "
                    "is written as \"*****\"\n"
                    "b.deck:32: warning: the restart directory \"NONE\" is not the word none (lower case, from the "
                    "first column), so a base run restarts from \"NONE/r00a00\"; write none for no restart\n"},
        // Decks that read as meant give no warning.
        WarningCase{"CommaWithoutBlank", {{6, "10.0,2.25"}}, ""},
        WarningCase{"TrailingComma", {{6, "10.0 2.25,"}}, ""},
        WarningCase{"RemarkAfterSlash", {{6, "10.0 2.25 / reference values"}}, ""},
        WarningCase{"SlashEndsEarly", {{22, "320.0 /"}}, ""},
        WarningCase{"RepeatCountExact", {{12, "4*1.5"}}, ""},
        WarningCase{"NoneWithTrailingBlanks", {{32, "none   "}}, ""},
        WarningCase{"BlanksBeyondColumn255", {{2, "Study B" + std::string(300, ' ')}}, ""},
        WarningCase{"BlankLinesAfterTheDeck", {{33, "", true}, {34, " \t", true}}, ""},
        // The frud is in no file: its integer cannot overflow one.
        WarningCase{"AbsentComponentTooWide", {{18, "11 12 13 14 100000 16"}}, ""}),
    [](const auto& p) { return std::string(p.param.label); });

// A deck read from standard input is named so in a run's warnings; the
// run still writes its files after them.
TEST(RunWarnings, ADeckOnStandardInputIsNamedSo) {
    ScratchDir dir;
    write_file(dir / "b.deck", edited_study_b({{6, "12,5 1,8"}}));
    // No operand is given, so the program has no file name to put before the line number and uses
    // the words standard input instead.
    const ProgramResult result = run_program_with_args(dir.path(), {}, dir / "b.deck");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error,
              "standard input:6: warning: \"1,8\" is left over after the 2 values of deck line 6 (sref cref) and "
              "ignored; a comma between digits separates two values, it is no decimal point\n");
    // Looks for one file of the run set as a sign that the warning did not stop the run.
    EXPECT_TRUE(std::filesystem::exists(dir / "sample.qjob"));
}

// A run set without a hull is hardly what was meant; the check says so, and
// only then.
TEST(ComponentsCheck, WarnsWhenThereIsNoHull) {
    // The second row is the counterpart of the first: with a hull in the list the same check must
    // stay silent.
    const struct {
        const char* components;
        const char* warnings;
    } cases[] = {
        {"--components=keel,rudr,surf",
         "casegen: warning: the components (--components) have no hull: every run is written without one\n"},
        {"--components=hull", ""},
    };
    for (const auto& c : cases) {
        // Adds the component list to the message of a failure inside the loop, which would
        // otherwise not show which row it belongs to.
        SCOPED_TRACE(c.components);
        ScratchDir dir;
        write_file(dir / "b.deck", study_b_deck());
        const ProgramResult result = run_program_with_args(dir.path(), {"--check", c.components, "b.deck"}, "/dev/null");
        // A missing hull is a warning and not a usage error, so the status stays 0.
        EXPECT_EQ(result.exit_status, 0);
        // The warning has no file name or line number in front, unlike those about the deck,
        // because its cause is the option and not a line of the deck.
        EXPECT_EQ(result.standard_error, c.warnings);
    }
}

// The check shows each value exactly as the run writes it: rounding at the
// field's last decimal, visc in units of 1e-6, asterisks.
TEST(CheckAgreesWithFiles, ValuesAsWritten) {
    // 0.00005 is stored a little below itself and rounds down.
    const std::string deck = edited_study_b({{6, "9.99995 0.00005"},
                                             {10, "9.80665 999.96 1.5e-6"},
                                             {18, "-99999 12 13 14 15 16"},
                                             {22, "-999.95 123456 0.6"}});
    // The same deck text goes through the check here and through a real run below, so the report
    // and the data file can be held against each other value by value.
    CheckResult result = check("b.deck", deck);
    // Stops the test at once: without a report the fixed positions read below would not exist.
    ASSERT_EQ(result.program.exit_status, 0);
    // A title line and the column heads come before deck line 1.
    const Lines report = split_lines(result.program.standard_output);
    EXPECT_EQ(report.at(7), "   6      6  sref cref                       sref=10.0000 cref=0.0000");
    // 999.96 has one decimal in its field and becomes 1000.0; 1.5e-6 is shown in whole units of
    // 1e-6 as 2.
    EXPECT_EQ(report.at(11), "  10     10  grav dens visc                  grav=9.80665 dens=1000.0 visc=2.e-06");
    // The minus sign counts towards the width: -99999 needs six characters and the field has five.
    EXPECT_EQ(report.at(19), "  18     18  the component integers          icmphl=***** icmpkl=12 icmpbl=13 "
                             "icmpwg=14 icmpfr=15 (in no file) icmprd=16");
    // -999.95 rounds to -1000.0 at its one decimal and still fits, while 123456 does not.
    EXPECT_EQ(report.at(23), "  22     22  the crew weight                 wght=-1000.0 xwght=********** "
                             "ywght=0.6000");

    ScratchDir dir;
    // A run without --check, in a directory of its own, writes the files that the report has
    // described.
    ProgramResult run = run_program(dir.path(), deck);
    // The data file can be read only if the run succeeded, so a failure ends the test here.
    ASSERT_EQ(run.exit_status, 0);
    const Lines dat = split_lines(read_file(dir / "r00a00.dat"));
    // The fourth and fifth numbers are sref and cref, written as 10.0000 and 0.0000 just as in the
    // report.
    EXPECT_EQ(dat.at(10), "   0.00000   0.00000   0.00000   10.0000    0.0000    0.0000    0.0000");
    // Holds 1000.0 for dens and 2.e-06 for visc, again the same characters that the report shows.
    EXPECT_EQ(dat.at(12), "    -15.50     35.25     12.00   9.80665    1000.0    2.e-06       0.0");
    // The crew's x fills three fields of ten asterisks: one after the weight and two side by side
    // at the end, which run together as twenty. Full fields leave no blank between them, so the
    // line has to be compared by its columns and not by words.
    EXPECT_EQ(dat.at(54), "crew         -1000.0**********    0.6000    0.0000********************");
}

}  // namespace
}  // namespace casegen::testing
