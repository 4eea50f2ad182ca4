// casegen with the engines' options as a user runs it: --solver in the job
// list, the scripts of every engine asked for beside one run set, the run set
// record's account of them, and an earlier call's scripts retired.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

// Runs the program in a scratch directory and compares the files it leaves, its exit status and
// its standard error with exact expected text. GoogleTest builds a new fixture for each test, so
// each starts from its own directory. Calls made within one test share that directory, and the
// tests of later calls rely on it.
class Engines : public ::testing::Test {
protected:
    // The deck is the same for each call, so two runs in one test differ only by their arguments
    // and by what the directory already holds.
    ProgramResult run(const std::vector<std::string>& args) {
        return run_program_with_args(dir_.path(), args, source_path("examples/study-a.deck"));
    }
    // The record's line that starts with `key`.
    std::string record_line(const std::string& key) const {
        // The two spaces and the quotes are part of the match, so a key nested inside another
        // line, such as "solver" within "engines", is not taken for a line of its own.
        for (const std::string& line : split_lines(read_file(dir_ / "run-set.json")))
            if (line.starts_with("  \"" + key + "\"")) return line;
        return {};
    }

    ScratchDir dir_;
    std::filesystem::path golden_ = source_path("tests/e2e/golden/study-a");
};

TEST_F(Engines, TheJobListStartsTheSolverGivenAndOtherwiseStaysAsItWas) {
    ProgramResult r = run({"--solver=mpirun -np 4 \"$HOME/velkor 3.2\""});
    ASSERT_EQ(r.exit_status, 0) << r.standard_error;
    std::string expected;
    for (const std::string& line : split_lines(read_file(golden_ / "sample.qjob"))) {
        // The space at the end limits the match to the solver's name as a whole first word; substr
        // then keeps the arguments after it. The outer parentheses let the newline follow either
        // branch.
        const std::string solver = "velkor-and-quorin.exec ";
        expected += (line.starts_with(solver) ? "mpirun -np 4 \"$HOME/velkor 3.2\" " + line.substr(solver.size())
                                              : line) +
                    "\n";
    }
    EXPECT_EQ(read_file(dir_ / "sample.qjob"), expected);
    // Only --solver was given, so no script is listed and the unset limit and SGE options are
    // null. The quotes inside the solver's command are escaped in the record.
    EXPECT_EQ(record_line("engines"), "  \"engines\": {\"scripts\": [], \"solver\": \"mpirun -np 4 \\\"$HOME/velkor "
                                      "3.2\\\"\", \"task_setup\": [], \"max_running\": null, \"sge\": null},");
    // The job list's C shell reads it so: a line of words, the run's last.
    ProgramResult plain = run({});
    // This second call in the same directory, now without options, must bring back the golden job
    // list and remove the record the first one left.
    ASSERT_EQ(plain.exit_status, 0);
    EXPECT_EQ(read_file(dir_ / "sample.qjob"), read_file(golden_ / "sample.qjob"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "run-set.json"));
}

TEST_F(Engines, EveryEngineAskedForWritesItsScriptBesideTheRunSet) {
    // --task-setup is given once with its value as a separate argument and once after an equals
    // sign; both count, and their order is kept.
    ProgramResult r = run({"--sge", "--local", "--slurm", "--max-running=3", "--solver=velkor", "--task-setup",
                           "module load velkor/3.2", "--task-setup=source /opt/velkor/env.sh",
                           "--sge-option=-q long.q", "--sge-follow-up-option=-l h_rt=1:00:00"});
    ASSERT_EQ(r.exit_status, 0) << r.standard_error;
    EXPECT_EQ(r.standard_error, "");
    // The vectors are compared position by position, so the four added names have to be sorted in
    // among the golden ones.
    std::vector<std::string> expected = list_dir(golden_);
    for (const char* name : {"sample.slurm", "sample.local", "sample.sge", "run-set.json"}) expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(list_dir(dir_.path()), expected);
    for (const char* name : {"sample.slurm", "sample.local", "sample.sge"}) {
        SCOPED_TRACE(name);
        const std::string script = read_file(dir_ / name);
        EXPECT_NE(script.find("\nsolver='velkor'\ntask_setup=(\n    'module load velkor/3.2'\n"
                              "    'source /opt/velkor/env.sh'\n)\n"),
                  std::string::npos);
        EXPECT_NE(script.find("\nrun w20a00 r20a00\n"), std::string::npos);
        EXPECT_TRUE(script.ends_with("\nstudy_main \"$@\"\n"));
        EXPECT_NE(std::filesystem::status(dir_ / name).permissions() & std::filesystem::perms::owner_exec,
                  std::filesystem::perms::none);
    }
    EXPECT_NE(read_file(dir_ / "sample.local").find("\nmax_running=3\n"), std::string::npos);
    // Slurm's script holds the limit as %3, the form a job array specification takes, while the
    // other two hold a plain 3.
    EXPECT_NE(read_file(dir_ / "sample.slurm").find("\nmax_running=%3\n"), std::string::npos);
    const std::string sge = read_file(dir_ / "sample.sge");
    EXPECT_NE(sge.find("\nmax_running=3\n"), std::string::npos);
    // The closing HEAD straight after the -q line shows that the follow-up option stays out of the
    // base head; the follow-up head below has both.
    EXPECT_NE(sge.find("\nbase_head() {\n    cat <<'HEAD'\n#!/bin/bash\n#$ -q long.q\nHEAD\n}\n"), std::string::npos);
    EXPECT_NE(sge.find("\nfollow_up_head() {\n    cat <<'HEAD'\n#!/bin/bash\n#$ -q long.q\n#$ -l h_rt=1:00:00\nHEAD\n"),
              std::string::npos);
    // The record names the engines and keeps how their tasks start.
    EXPECT_EQ(record_line("engines"),
              "  \"engines\": {\"scripts\": [\"sample.slurm\", \"sample.local\", \"sample.sge\"], \"solver\": "
              "\"velkor\", \"task_setup\": [\"module load velkor/3.2\", \"source /opt/velkor/env.sh\"], "
              "\"max_running\": 3, \"sge\": {\"qsub_options\": [\"-q long.q\"], \"base_options\": [], "
              "\"follow_up_options\": [\"-l h_rt=1:00:00\"]}},");
    EXPECT_EQ(record_line("cluster"), "  \"cluster\": {\"script\": \"sample.slurm\", \"sbatch_options\": [], "
                                      "\"base_options\": [], \"follow_up_options\": [], \"max_running\": 3},");
    const std::string record = read_file(dir_ / "run-set.json");
    for (const char* name : {"sample.slurm", "sample.local", "sample.sge"})
        EXPECT_NE(record.find("{\"name\": \"" + std::string(name) + "\""), std::string::npos) << name;

    // A later call without them retires the scripts casegen wrote; one
    // changed since is kept.
    write_file(dir_ / "sample.sge", read_file(dir_ / "sample.sge") + "# the site's own line\n");
    r = run({"--local"});
    ASSERT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.standard_error, "casegen: warning: sample.sge changed since casegen wrote it; kept\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "sample.slurm"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "sample.sge"));
    // Nothing carries over from the first call: the solver is the default again and the limit is
    // null.
    EXPECT_EQ(record_line("engines"), "  \"engines\": {\"scripts\": [\"sample.local\"], \"solver\": "
                                      "\"velkor-and-quorin.exec\", \"task_setup\": [], \"max_running\": null, "
                                      "\"sge\": null},");
}

TEST_F(Engines, RewritingARunSetWhoseTasksMayStillRunWarnsForEachEngine) {
    write_file(dir_ / "sample.local.jobs", "local-1-2_0 r00a00 1-2\nlocal-1-2_2 r10a00 1-2\n");
    // This outcome names job local-1-2_0, so of the two local tasks one remains. It doesn't settle
    // 500.1 in the SGE list, though that is the same run r00a00, so each list warns of 1 task.
    write_file(dir_ / "r00a00.outcome", "exit-status=0 job=local-1-2_0 submission=1-2 dat=1,2\n");
    write_file(dir_ / "sample.sge.jobs", "500.1 r00a00 s1\n");
    ProgramResult r = run({});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.standard_error,
              "casegen: warning: sample.local.jobs lists 1 task without an outcome, which may still be queued or "
              "running: see bash sample.local --status, and --cancel\n"
              "casegen: warning: sample.sge.jobs lists 1 task without an outcome, which may still be queued or "
              "running: see bash sample.sge --status, and --cancel\n");
}

// The lists are read without waiting: a pipe in a list's place (a study
// directory shared with some tool's own pipes) reads as no list at all, and
// so does an outcome file that is a pipe.
TEST_F(Engines, AListOrOutcomeThatIsAPipeReadsAsNoneAndHoldsNothing) {
    // Opening a pipe that has no writer for a plain blocking read would never return, so a mistake
    // here shows as a hang.
    ASSERT_EQ(::mkfifo((dir_ / "sample.local.jobs").c_str(), 0600), 0);
    // The second entry has a leading tab, a tab between its fields and a carriage return, and must
    // still count as a task.
    write_file(dir_ / "sample.sge.jobs", "500.1 r00a00 s1\n\t500.2\tr10a00\r\n");
    ASSERT_EQ(::mkfifo((dir_ / "r00a00.outcome").c_str(), 0600), 0);
    ProgramResult r = run({});
    EXPECT_EQ(r.exit_status, 0);
    // Both SGE tasks count, since the piped outcome settles nothing for r00a00, and the piped
    // local list adds no warning.
    EXPECT_EQ(r.standard_error,
              "casegen: warning: sample.sge.jobs lists 2 tasks without an outcome, which may still be queued or "
              "running: see bash sample.sge --status, and --cancel\n");
}

}  // namespace
}  // namespace casegen::testing
