// The command line as a user meets it: each case runs casegen in a fresh
// directory that holds the example deck as study.deck, an existing
// directory out/ and a deck that fails, and looks at the exit status, what
// was printed and how many files were written.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace casegen::testing {
namespace {

// Closes the expected text of the table's status 2 messages, so a row spells out only the reason.
// It begins with the semicolon that follows the reason and ends with the newline, because standard
// error is compared whole. A change to the program's closing hint is therefore made here once, not
// in the rows.
const std::string usage_tail = "; usage: casegen [OPTION]... [DECK] (casegen --help lists the options)\n";

// One row of the table: a command line and the complete outcome it must have. The rows fill this
// struct by position, so the order of the fields is part of the table's format. The two counts at
// the end have the same type, and swapping them would still compile while exchanging what is
// expected here and in out/.
struct ArgumentCase {
    // Becomes the last part of the test's name through the lambda at the end of the table.
    // GoogleTest therefore needs it to be unique among the rows and made of letters, digits and
    // underscores only.
    const char* label;
    std::vector<std::string> args;
    // True feeds study.deck to standard input, false feeds an empty file. A row that names its
    // deck as an operand and sets false cannot pass by reading standard input instead, since it
    // would find no deck there. A row that expects a usage error sets true where a readable deck
    // must not tempt the program into a run.
    bool deck_on_standard_input;
    int exit_status;
    // An empty string is still compared and demands that nothing is printed; only std::nullopt
    // skips the comparison. The rows use std::nullopt where the output is long or depends on the
    // build, such as the help text or the version line.
    std::optional<std::string> standard_output;  // not compared when absent
    // Compared in full for each row, so an empty string means that the program must stay silent on
    // standard error.
    std::string standard_error;
    // Counts only what the program adds; the test subtracts the entries it has put there itself.
    std::size_t files_here;  // files written into the directory casegen runs in
    std::size_t files_in_out;

    // GoogleTest finds this function through the argument's type and uses it to describe the
    // parameter in its output. Without it a failing row would be shown as raw bytes instead of its
    // label.
    friend void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.label; }
};

// Holds no state: the directories are made inside the test body, so no row can see files that
// another row has written.
class Arguments : public ::testing::TestWithParam<ArgumentCase> {};

// Sets up the directory, runs the program once with the row's arguments and then compares the
// whole outcome. The checks are EXPECT and not ASSERT, so a failing row still reports its status,
// its messages and its file counts together, which usually shows at once what went wrong.
TEST_P(Arguments, StatusOutputAndFiles) {
    const ArgumentCase& c = GetParam();
    // Holds the empty input file apart from the directory the program runs in. In dir it would be
    // one more entry and would upset the count of files below.
    ScratchDir side;
    ScratchDir dir;
    write_file(dir / "study.deck", study_a_deck());
    std::string bad = study_a_deck();
    bad.replace(bad.find("12.5 1.8"), 8, "12.5 abc");
    write_file(dir / "bad.deck", bad);
    // Made before the run because the rows with -C out expect an existing target. The row
    // MissingDirectory names another directory, nowhere, to get the failure.
    std::filesystem::create_directory(dir / "out");
    write_file(side / "empty", "");

    // The program runs with dir as its working directory, so relative names such as study.deck and
    // out in a row's arguments refer to the entries made above. The last argument is the file that
    // becomes standard input.
    ProgramResult result =
        run_program_with_args(dir.path(), c.args, c.deck_on_standard_input ? dir / "study.deck" : side / "empty");

    EXPECT_EQ(result.exit_status, c.exit_status);
    // The optional has to be tested first, because dereferencing an empty one is undefined
    // behaviour.
    if (c.standard_output) {
        EXPECT_EQ(result.standard_output, *c.standard_output);
    }
    EXPECT_EQ(result.standard_error, c.standard_error);
    // The three entries taken off are study.deck, bad.deck and out, so a plain run that leaves 28
    // entries counts as 25 files. Another entry added to the setup above must raise this number as
    // well. The subtraction is unsigned: if the program removed entries and fewer than three were
    // left, it would wrap round to a huge value, which still differs from the expected count.
    EXPECT_EQ(list_dir(dir.path()).size() - 3, c.files_here);
    // Nothing is put into out beforehand, so its size is the number of files written there and
    // needs no correction.
    EXPECT_EQ(list_dir(dir / "out").size(), c.files_in_out);
}

// The first line of the help text with its newline. Only this line is fixed word for word, which
// lets the list of options below it grow without a change to the test.
const std::string help_start = "usage: casegen [OPTION]... [DECK]\n";

// A range first:last:step includes its last value: 0:12:4 is 0, 4, 8 and 12, and 0:12:0.1 gives
// 121 values, above the limit of 100. In PrintMatrixOfASweep the yaw range -2:2:4 gives -2 and 2,
// each a set of its own, and the speeds stay in the order given, 8 before 0, which makes four
// rows. Control characters come back in messages as \x0a or \x09, so that a message stays on one
// line; the expected texts double the backslash to get those characters literally.
INSTANTIATE_TEST_SUITE_P(
    Table, Arguments,
    ::testing::Values(
        // Without arguments, exactly the program of old.
        ArgumentCase{"NoArguments", {}, true, 0, "", "", 25, 0},
        ArgumentCase{"DeckOperand", {"study.deck"}, false, 0, "", "", 25, 0},
        ArgumentCase{"DashIsStandardInput", {"-"}, true, 0, "", "", 25, 0},
        ArgumentCase{"DoubleDashEndsOptions", {"--", "study.deck"}, false, 0, "", "", 25, 0},
        ArgumentCase{"Directory", {"-C", "out", "study.deck"}, false, 0, "", "", 0, 25},
        ArgumentCase{"DirectoryAttached", {"-Cout"}, true, 0, "", "", 0, 25},
        ArgumentCase{"DirectoryLong", {"--directory=out", "study.deck"}, false, 0, "", "", 0, 25},
        ArgumentCase{"DirectoryLongSeparate", {"--directory", "out", "-"}, true, 0, "", "", 0, 25},
        ArgumentCase{"CheckWritesNothing", {"--check", "study.deck", "-C", "out"}, false, 0, std::nullopt, "", 0, 0},
        ArgumentCase{"CheckJsonWritesNothing", {"--check", "--json", "-C", "out"}, true, 0, std::nullopt, "", 0, 0},
        // The run set and its record.
        ArgumentCase{"Record", {"--record", "-C", "out", "study.deck"}, false, 0, "", "", 0, 26},
        // A sweep: two groups of one set, each with its follow-up; and the record.
        ArgumentCase{"Sweep", {"--heel=0,10", "--speed", "0:12:4", "study.deck"}, false, 0, "", "", 10, 0},
        ArgumentCase{"PrintMatrixOfASweep", {"--print-matrix", "--speed=8,0", "--yaw=-2:2:4"}, true, 0,
                     "heel,set,speed,yaw,dkeel,drudr\n0,1,8,-2,0,0\n0,1,0,-2,0,0\n0,2,8,2,0,0\n0,2,0,2,0,0\n", "",
                     0, 0},
        ArgumentCase{"SweepLimit", {"--speed=0:12:0.1", "study.deck"}, false, 2, "",
                     "casegen: --speed gives 121 conditions per set; a set holds at most 100" + usage_tail, 0, 0},
        ArgumentCase{"SweepWithMatrixFile", {"--speed=8", "-m", "study.deck"}, true, 2, "",
                     "casegen: --speed builds the case matrix that -m reads from a file: give one or the other" +
                         usage_tail,
                     0, 0},
        // Answers that read no deck and write nothing.
        ArgumentCase{"Version", {"--version"}, true, 0, std::nullopt, "", 0, 0},  // see VersionLine
        ArgumentCase{"HelpFirstWins", {"--help", "--bogus"}, true, 0, std::nullopt, "", 0, 0},
        ArgumentCase{"PrintMatrix", {"--print-matrix"}, true, 0, std::nullopt, "", 0, 0},
        // Failures: status 1 and one line.
        ArgumentCase{"MissingDirectory", {"-C", "nowhere", "study.deck"}, false, 1, "",
                     "casegen: nowhere: cannot open: No such file or directory, while opening the run set's "
                     "directory\n",
                     0, 0},
        ArgumentCase{"DirectoryIsAFile", {"-C", "study.deck"}, true, 1, "",
                     "casegen: study.deck: cannot open: Not a directory, while opening the run set's directory\n", 0,
                     0},
        ArgumentCase{"MissingDeck", {"nothing.deck"}, true, 1, "",
                     "casegen: nothing.deck: cannot open: No such file or directory, while reading the setup deck\n",
                     0, 0},
        ArgumentCase{"DeckIsADirectory", {"out"}, true, 1, "",
                     "casegen: out: cannot open: Is a directory, while reading the setup deck\n", 0, 0},
        ArgumentCase{"DeckFailureNamesTheFile", {"bad.deck"}, true, 1, "",
                     "casegen: bad.deck:8: unreadable item \"abc\" while reading deck line 8, sref cref\n", 0, 0},
        ArgumentCase{"CheckFailsLikeARun", {"--check", "bad.deck"}, true, 1, "",
                     "casegen: bad.deck:8: unreadable item \"abc\" while reading deck line 8, sref cref\n", 0, 0},
        // Usage errors: status 2, one line, before anything is read or written.
        ArgumentCase{"UnknownLongOption", {"--dry-run"}, true, 2, "",
                     "casegen: unknown option \"--dry-run\"" + usage_tail, 0, 0},
        ArgumentCase{"UnknownShortOption", {"-o", "out"}, true, 2, "",
                     "casegen: unknown option \"-o\"" + usage_tail, 0, 0},
        ArgumentCase{"ErrorBeforeHelp", {"--bogus", "--help"}, true, 2, "",
                     "casegen: unknown option \"--bogus\"" + usage_tail, 0, 0},
        ArgumentCase{"SecondOperand", {"study.deck", "bad.deck"}, true, 2, "",
                     "casegen: one deck only, but \"bad.deck\" follows \"study.deck\"" + usage_tail, 0, 0},
        ArgumentCase{"MissingDirectoryValue", {"study.deck", "-C"}, true, 2, "",
                     "casegen: option -C needs a directory" + usage_tail, 0, 0},
        ArgumentCase{"EmptyDirectoryValue", {"--directory=", "study.deck"}, true, 2, "",
                     "casegen: option --directory needs a directory, not an empty text" + usage_tail, 0, 0},
        // casegen "$DECK" with DECK unset must not read standard input.
        ArgumentCase{"EmptyDeck", {""}, true, 2, "",
                     "casegen: the deck needs a file name, not an empty text (- reads standard input)" + usage_tail,
                     0, 0},
        ArgumentCase{"EmptyDeckAfterDoubleDash", {"-C", "out", "--", ""}, true, 2, "",
                     "casegen: the deck needs a file name, not an empty text (- reads standard input)" + usage_tail,
                     0, 0},
        ArgumentCase{"DirectoryTwice", {"-C", "out", "-C", "out"}, true, 2, "",
                     "casegen: option -C given twice" + usage_tail, 0, 0},
        ArgumentCase{"MissingMatrixValue", {"--matrix"}, true, 2, "",
                     "casegen: option --matrix needs a file" + usage_tail, 0, 0},
        ArgumentCase{"FlagWithValue", {"--check=yes"}, true, 2, "",
                     "casegen: option --check takes no value" + usage_tail, 0, 0},
        ArgumentCase{"SlurmOptionWithoutSlurm", {"--slurm-option=--time=1:00:00"}, true, 2, "",
                     "casegen: --slurm-option needs --slurm" + usage_tail, 0, 0},
        ArgumentCase{"EmptySlurmOption", {"--slurm", "--slurm-option="}, true, 2, "",
                     "casegen: option --slurm-option needs a text, not an empty text" + usage_tail, 0, 0},
        ArgumentCase{"SlurmOptionOfTwoLines", {"--slurm", "--slurm-option", "--time=1\nrm -rf ~"}, true, 2, "",
                     "casegen: option --slurm-option needs a text of one line without control characters, not "
                     "\"--time=1\\x0arm -rf ~\"" +
                         usage_tail,
                     0, 0},
        ArgumentCase{"SlurmOptionWithATab", {"--slurm", "--slurm-option=a\tb"}, true, 2, "",
                     "casegen: option --slurm-option needs a text of one line without control characters, not "
                     "\"a\\x09b\"" +
                         usage_tail,
                     0, 0},
        ArgumentCase{"JsonWithoutCheck", {"--json", "study.deck"}, true, 2, "",
                     "casegen: --json needs --check" + usage_tail, 0, 0},
        ArgumentCase{"PrintMatrixWithRecord", {"--print-matrix", "--record"}, true, 2, "",
                     "casegen: --print-matrix takes no deck and no other option but the sweep's" + usage_tail, 0, 0},
        // The script's own sbatch options, in any of the three option lists;
        // the refusals themselves are tested with the option screening.
        ArgumentCase{"SlurmOptionTheScriptSets", {"--slurm", "--slurm-option=--time=1 --arr=0-2%1"}, true, 2, "",
                     "casegen: option --slurm-option: \"--arr=0-2%1\" is --array, which sample.slurm sets itself "
                     "(--max-running=N limits the tasks that run at once)" + usage_tail, 0, 0},
        ArgumentCase{"BaseOptionThatBreaksTheSubmission", {"--slurm", "--slurm-base-option", "-W"}, true, 2, "",
                     "casegen: option --slurm-base-option: \"-W\" is --wait, which would break the submission" +
                         usage_tail, 0, 0},
        ArgumentCase{"SlurmOptionWithAnOpenQuote", {"--slurm", "--slurm-option=--comment=\"x"}, true, 2, "",
                     "casegen: option --slurm-option: \"--comment=\"x\" leaves a quote open, which sbatch would "
                     "refuse" + usage_tail, 0, 0},
        ArgumentCase{"FollowUpOptionTheScriptSets", {"--slurm", "--slurm-follow-up-option=-D/x"}, true, 2, "",
                     "casegen: option --slurm-follow-up-option: \"-D/x\" is --chdir, which sample.slurm sets "
                     "itself" + usage_tail, 0, 0},
        ArgumentCase{"BaseOptionWithoutSlurm", {"--slurm-base-option=--time=1"}, true, 2, "",
                     "casegen: --slurm-base-option needs --slurm" + usage_tail, 0, 0},
        ArgumentCase{"FollowUpOptionWithoutSlurm", {"--slurm-follow-up-option=--time=1"}, true, 2, "",
                     "casegen: --slurm-follow-up-option needs --slurm" + usage_tail, 0, 0},
        ArgumentCase{"MaxRunningWithoutAnEngine", {"--max-running=2", "--solver=x"}, true, 2, "",
                     "casegen: --max-running needs --slurm, --local or --sge" + usage_tail, 0, 0},
        ArgumentCase{"TaskSetupWithoutAnEngine", {"--task-setup=module load velkor"}, true, 2, "",
                     "casegen: --task-setup needs --slurm, --local or --sge" + usage_tail, 0, 0},
        ArgumentCase{"SgeOptionWithoutSge", {"--slurm", "--sge-option=-q long.q"}, true, 2, "",
                     "casegen: --sge-option needs --sge" + usage_tail, 0, 0},
        ArgumentCase{"SgeBaseOptionWithoutSge", {"--local", "--sge-base-option=-l h_rt=1"}, true, 2, "",
                     "casegen: --sge-base-option needs --sge" + usage_tail, 0, 0},
        ArgumentCase{"SgeOptionTheScriptSets", {"--sge", "--sge-option=-l h_rt=1 -t 1-4"}, true, 2, "",
                     "casegen: option --sge-option: \"-t 1-4\" is -t, which sample.sge sets itself "
                     "(--max-running=N limits the tasks that run at once)" + usage_tail, 0, 0},
        ArgumentCase{"SgeFollowUpOptionThatHolds", {"--sge", "--sge-follow-up-option", "-hold_jid_ad 7"}, true, 2, "",
                     "casegen: option --sge-follow-up-option: \"-hold_jid_ad 7\" is -hold_jid_ad, which sample.sge "
                     "sets itself" + usage_tail, 0, 0},
        ArgumentCase{"SgeOptionThatOnlyVerifies", {"--sge", "--sge-base-option=-w v"}, true, 2, "",
                     "casegen: option --sge-base-option: \"-w v\" is -w, which would break the submission" +
                         usage_tail, 0, 0},
        ArgumentCase{"SgeOptionThatWaits", {"--sge", "--sge-option=-sync y"}, true, 2, "",
                     "casegen: option --sge-option: \"-sync y\" is -sync, which would break the submission" +
                         usage_tail, 0, 0},
        ArgumentCase{"SgeOptionWithAnOpenQuote", {"--sge", "--sge-option=-N 'x"}, true, 2, "",
                     "casegen: option --sge-option: \"-N 'x\" leaves a quote open, which qsub would refuse" +
                         usage_tail, 0, 0},
        ArgumentCase{"SolverEmpty", {"--solver="}, true, 2, "",
                     "casegen: option --solver needs a command, not an empty text" + usage_tail, 0, 0},
        ArgumentCase{"SolverTwice", {"--solver=a", "--solver=b"}, true, 2, "",
                     "casegen: option --solver given twice" + usage_tail, 0, 0},
        ArgumentCase{"SolverOfTwoLines", {"--solver=velkor\nrm -rf x"}, true, 2, "",
                     "casegen: option --solver: \"velkor\\x0arm -rf x\" holds a control character" + usage_tail, 0,
                     0},
        ArgumentCase{"SolverWithHistory", {"--solver=velkor !$"}, true, 2, "",
                     "casegen: option --solver: \"velkor !$\" holds a !, which the C shell of the job list reads as "
                     "history" + usage_tail, 0, 0},
        ArgumentCase{"SolverWithABackquote", {"--solver=`which velkor`"}, true, 2, "",
                     "casegen: option --solver: \"`which velkor`\" holds a backquote, which the C shell of the job "
                     "list runs as a command" + usage_tail, 0, 0},
        ArgumentCase{"SolverWithACommandSubstitution", {"--solver=$(which velkor)"}, true, 2, "",
                     "casegen: option --solver: \"$(which velkor)\" holds $(, which the C shell of the job list "
                     "does not read as bash does" + usage_tail, 0, 0},
        ArgumentCase{"SolverWithAnOpenQuote", {"--solver=velkor --title='a b"}, true, 2, "",
                     "casegen: option --solver: \"velkor --title='a b\" leaves a quote open before the run's name" +
                         usage_tail, 0, 0},
        ArgumentCase{"TaskSetupOfTwoLines", {"--local", "--task-setup=module load a\nmodule load b"}, true, 2, "",
                     "casegen: option --task-setup: \"module load a\\x0amodule load b\" holds a control character" +
                         usage_tail, 0, 0},
        ArgumentCase{"PrintMatrixWithAnEngine", {"--print-matrix", "--local"}, true, 2, "",
                     "casegen: --print-matrix takes no deck and no other option but the sweep's" + usage_tail, 0, 0},
        ArgumentCase{"MaxRunningZero", {"--slurm", "--max-running=0"}, true, 2, "",
                     "casegen: option --max-running needs a whole number of tasks from 1 to 999999999, not \"0\"" +
                         usage_tail, 0, 0},
        ArgumentCase{"MaxRunningNotANumber", {"--slurm", "--max-running", "-3"}, true, 2, "",
                     "casegen: option --max-running needs a whole number of tasks from 1 to 999999999, not \"-3\"" +
                         usage_tail, 0, 0},
        ArgumentCase{"MaxRunningTooLarge", {"--slurm", "--max-running=1000000000"}, true, 2, "",
                     "casegen: option --max-running needs a whole number of tasks from 1 to 999999999, not "
                     "\"1000000000\"" + usage_tail, 0, 0},
        ArgumentCase{"MaxRunningTwice", {"--slurm", "--max-running=2", "--max-running=3"}, true, 2, "",
                     "casegen: option --max-running given twice" + usage_tail, 0, 0},
        ArgumentCase{"PrintMatrixWithADeck", {"--print-matrix", "study.deck"}, true, 2, "",
                     "casegen: --print-matrix takes no deck and no other option but the sweep's" + usage_tail, 0, 0}),
    [](const auto& p) { return std::string(p.param.label); });

// Runs both spellings in one directory and looks at its contents once at the end, so a file
// written by either run fails the last check.
TEST(Help, ShortAndLongPrintTheSameTextAndReadNothing) {
    ScratchDir dir;
    write_file(dir / "deck", study_a_deck());
    // A complete deck waits on standard input, so a program that went on to a normal run after
    // printing the help would leave files behind.
    ProgramResult long_form = run_program_with_args(dir.path(), {"--help"}, dir / "deck");
    // The operand names a file that is not in this directory, where the deck is called deck. If -h
    // tried to open its operand, the run would end with a failure message and its output would not
    // match the long form's.
    ProgramResult short_form = run_program_with_args(dir.path(), {"-h", "study.deck"}, dir / "deck");
    EXPECT_EQ(long_form.exit_status, 0);
    EXPECT_EQ(long_form.standard_error, "");
    // Compares just the beginning. Starting at position 0, substr does not throw even when the
    // output is shorter than help_start; the two strings then simply differ.
    EXPECT_EQ(long_form.standard_output.substr(0, help_start.size()), help_start);
    EXPECT_NE(long_form.standard_output.find("--check"), std::string::npos);
    // Looks for the end of the help's list of exit statuses, so dropping the status for internal
    // errors from the text is noticed.
    EXPECT_NE(long_form.standard_output.find(", 70 for an internal error"), std::string::npos);
    EXPECT_EQ(short_form.standard_output, long_form.standard_output);
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"deck"});
}

// The commit depends on the tree the program was built from; the version
// check compares it with git itself (scripts/checks/version.sh).
TEST(Version, NamesTheVersionAndAtMostTheCommit) {
    // The table checks status, silence and file counts for --version alone; here a deck is given
    // as well, and the printed line itself is checked.
    ScratchDir dir;
    write_file(dir / "deck", study_a_deck());
    // The deck is offered both as an operand and on standard input, and neither may turn the call
    // into a run or an error.
    ProgramResult result = run_program_with_args(dir.path(), {"--version", "deck"}, dir / "deck");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "");
    // The expression must match the whole output, including its one newline. It accepts "casegen
    // 1.0" alone, or followed by a commit such as " (g1a2b3c4)" or " (g1a2b3c4-dirty)": a g, at
    // least seven lower case hexadecimal digits and an optional mark. The dots are escaped, so 1.0
    // matches only itself. A new version number has to be entered here too.
    EXPECT_TRUE(std::regex_match(result.standard_output, std::regex("casegen 1\\.0( \\(g[0-9a-f]{7,}(-dirty)?\\))?\n")))
        << result.standard_output;
}

// A component list the program does not know is a usage error, whatever
// the list reader says about it.
TEST(Components, UnknownComponentIsAUsageError) {
    ScratchDir dir;
    write_file(dir / "deck", study_a_deck());
    // The list starts with a known component, so it is the second name that must be refused; one
    // good entry does not make the list acceptable.
    ProgramResult result = run_program_with_args(dir.path(), {"--components=hull,mast"}, dir / "deck");
    EXPECT_EQ(result.exit_status, 2);
    // With 0 as its start, rfind can match only at the very beginning, so this tests for a prefix.
    // The rest of the message is left open and is printed if the check fails.
    EXPECT_EQ(result.standard_error.rfind("casegen: option --components: ", 0), 0u) << result.standard_error;
    // The valid deck on standard input would be enough for a run, so an unchanged directory shows
    // that the error came before any file was written.
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"deck"});
}

// What goes to standard output fails like any write.
TEST(StandardOutput, AFullDeviceFailsTheCheck) {
    ScratchDir dir;
    write_file(dir / "deck", study_a_deck());
    // The fourth argument is where standard output goes. Linux refuses each write to /dev/full
    // with the error for a full device, so the failure can be had without filling a disk.
    ProgramResult result = run_program_with_args(dir.path(), {"--check"}, dir / "deck", "/dev/full");
    // The deck itself is valid, so this status can come only from the output. A program that
    // buffers its output may learn of the failure only when it flushes, and the status has to take
    // that into account.
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error,
              "casegen: standard output: cannot write: No space left on device, while writing the check report\n");
}

}  // namespace
}  // namespace casegen::testing
