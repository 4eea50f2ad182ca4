// casegen --slurm as a user runs it: the run set as always plus
// sample.slurm, with the site's #SBATCH lines, for the plan the options give.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

// The script for the built-in plan: the bash files of src/jobs/scripts/,
// then the part written for the plan and the settings.
std::string golden_script() {
    return read_file(source_path("src/jobs/scripts/slurm.bash")) +
           read_file(source_path("src/jobs/scripts/study.bash")) +
           read_file(source_path("tests/jobs/golden/built-in.slurm"));
}

// `script` with `lines` after the first line of each batch script head.
std::string with_head_lines(std::string script, const std::string& base, const std::string& follow_up) {
    const std::string head = "cat <<'HEAD'\n#!/bin/bash\n";
    const std::size_t first = script.find(head) + head.size();
    script.insert(first, base);
    script.insert(script.find(head, first) + head.size(), follow_up);
    return script;
}

class ClusterScript : public ::testing::Test {
protected:
    ProgramResult run(const std::vector<std::string>& args) {
        return run_program_with_args(dir_.path(), args, source_path("examples/study-a.deck"));
    }

    ScratchDir dir_;
};

TEST_F(ClusterScript, IsWrittenBesideTheUnchangedRunSet) {
    ProgramResult r = run({"--slurm", "--slurm-option=--partition=long", "--slurm-option", "--time=4:00:00"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.standard_output, "");
    EXPECT_EQ(r.standard_error, "");

    const std::filesystem::path golden = source_path("tests/e2e/golden/study-a");
    std::vector<std::string> expected = list_dir(golden);
    expected.push_back("sample.slurm");
    expected.push_back("run-set.json");
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(list_dir(dir_.path()), expected);
    for (const std::string& name : list_dir(golden)) EXPECT_EQ(read_file(dir_ / name), read_file(golden / name)) << name;

    const std::string lines = "#SBATCH --partition=long\n#SBATCH --time=4:00:00\n";
    const std::string script = with_head_lines(golden_script(), lines, lines);
    EXPECT_EQ(read_file(dir_ / "sample.slurm"), script);
    // A script: executable like the job list, as far as the umask allows.
    const auto perms = std::filesystem::status(dir_ / "sample.slurm").permissions();
    EXPECT_EQ(perms, std::filesystem::status(dir_ / "sample.qjob").permissions());
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
}

TEST_F(ClusterScript, WithoutTheOptionNoScriptIsWritten) {
    write_file(dir_ / "sample.slurm", "an earlier script\n");
    ProgramResult r = run({});
    EXPECT_EQ(r.exit_status, 0);
    // Neither written nor removed: the run set does not own it.
    EXPECT_EQ(read_file(dir_ / "sample.slurm"), "an earlier script\n");
    EXPECT_EQ(list_dir(dir_.path()).size(), list_dir(source_path("tests/e2e/golden/study-a")).size() + 1);
}

TEST_F(ClusterScript, ComponentsWithoutFollowUpsGiveNoFollowUpRuns) {
    // No keel, frud or rudr: no w.. runs, so nothing waits for anything.
    ProgramResult r = run({"--slurm", "--components=hull,bulb,wing,surf"});
    EXPECT_EQ(r.exit_status, 0) << r.standard_error;
    std::string expected;
    for (const std::string& line : split_lines(golden_script())) {
        if (!line.starts_with("run w")) expected += line + "\n";
    }
    EXPECT_EQ(read_file(dir_ / "sample.slurm"), expected);
}

TEST_F(ClusterScript, OptionsPerKindAndTheThrottleAreWritten) {
    ProgramResult r = run({"--slurm", "--max-running=4", "--slurm-base-option=--time=12:00:00",
                           "--slurm-follow-up-option", "--time=1:00:00", "--slurm-option=--partition=long"});
    EXPECT_EQ(r.exit_status, 0) << r.standard_error;
    std::string expected = with_head_lines(golden_script(), "#SBATCH --partition=long\n#SBATCH --time=12:00:00\n",
                                           "#SBATCH --partition=long\n#SBATCH --time=1:00:00\n");
    expected.replace(expected.find("max_running=''"), 14, "max_running=%4");
    EXPECT_EQ(read_file(dir_ / "sample.slurm"), expected);
}

TEST_F(ClusterScript, WritingARunLeavesTheFilesOfItsTasks) {
    // An outcome counts only for the .dat it names by size and checksum, so
    // it is not casegen's to remove: outcomes, logs, Slurm's files and the
    // list of submitted tasks stay.
    const std::vector<std::string> kept = {"r00a00.log", "r00a00.outcome", "r00a00.outcome.4711_0",
                                           "slurm-4711_0.out", "w20a00.outcome", "r99a00.outcome"};
    for (const std::string& name : kept) write_file(dir_ / name, name + "\n");
    ProgramResult r = run({});
    EXPECT_EQ(r.exit_status, 0) << r.standard_error;
    EXPECT_EQ(r.standard_error, "");
    for (const std::string& name : kept) EXPECT_EQ(read_file(dir_ / name), name + "\n");
}

TEST_F(ClusterScript, RewritingARunSetWhoseTasksLeftNoOutcomeWarnsFirst) {
    // casegen cannot ask the cluster: a run whose latest task left no
    // outcome may still be queued or running. r00a00's latest task (4712_0)
    // has one; r10a00's outcome is an earlier task's, w00a00's a reused
    // number's of another submission, and r20a00 has none. Lines in the
    // older form, without the submission, are taken by number.
    write_file(dir_ / "sample.slurm.jobs", "4711_0 r00a00 s1\n4711_1 r10a00 s1\n4712_0 r00a00 s2\n4712_1 r10a00 s2\n"
                                           "4712_2 w00a00 s2\n4712_3 r20a00 s2\n4700_1 r10r01\n../x ../x s2\n");
    write_file(dir_ / "r00a00.outcome", "exit-status=0 job=4712_0 submission=s2 dat=1,2\n");
    write_file(dir_ / "r10a00.outcome", "exit-status=0 job=4711_1 submission=s1 dat=1,2\n");
    write_file(dir_ / "w00a00.outcome", "exit-status=0 job=4712_2 submission=s0 dat=1,2\n");
    write_file(dir_ / "r10r01.outcome", "exit-status=3 job=4700_1 submission=s0 dat=1,2\n");
    ProgramResult r = run({});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.standard_error, "casegen: warning: sample.slurm.jobs lists 3 tasks without an outcome, which may still "
                                "be queued or running: see bash sample.slurm --status, and --cancel\n");
    // Before anything is written: the warning comes also when writing fails.
    std::filesystem::remove(dir_ / "r20a00.dat");
    std::filesystem::create_directory(dir_ / "r20a00.dat");
    write_file(dir_ / "r20a00.dat" / "x", "");
    r = run({});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(r.standard_error.starts_with("casegen: warning: sample.slurm.jobs lists 3 tasks")) << r.standard_error;
    // Once every latest task has its outcome, nothing to say.
    std::filesystem::remove_all(dir_ / "r20a00.dat");
    write_file(dir_ / "sample.slurm.jobs", "4712_0 r00a00 s2\n");
    EXPECT_EQ(run({}).standard_error, "");
}

}  // namespace
}  // namespace casegen::testing
