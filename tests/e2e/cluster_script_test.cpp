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

// The script for the built-in plan: the bash files of src/jobs/scripts/
// around the part written for the plan and the settings.
std::string golden_script() {
    return read_file(source_path("src/jobs/scripts/slurm-head.bash")) +
           read_file(source_path("tests/jobs/golden/built-in.slurm")) +
           read_file(source_path("src/jobs/scripts/slurm-body.bash"));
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

    std::string script = golden_script();
    for (std::size_t at = script.find("#SBATCH --job-name="); at != std::string::npos;
         at = script.find("#SBATCH --job-name=", at + 1)) {
        at = script.find('\n', at) + 1;
        script.insert(at, "#SBATCH --partition=long\n#SBATCH --time=4:00:00\n");
    }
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
    std::string expected = golden_script();
    const auto insert_after = [&](const std::string& line, const std::string& text) {
        expected.insert(expected.find(line) + line.size(), text);
    };
    insert_after("#SBATCH --job-name=base-runs\n", "#SBATCH --partition=long\n#SBATCH --time=12:00:00\n");
    insert_after("#SBATCH --job-name=follow-ups\n", "#SBATCH --partition=long\n#SBATCH --time=1:00:00\n");
    expected.replace(expected.find("max_running=''"), 14, "max_running=%4");
    EXPECT_EQ(read_file(dir_ / "sample.slurm"), expected);
}

TEST_F(ClusterScript, WritingARunRemovesItsOutcomeOnly) {
    // The outcome of a task that ran an earlier input must not count for
    // the new one; logs, Slurm's files, the list of submitted tasks and the
    // outcomes of runs not written stay.
    const std::vector<std::string> kept = {"r00a00.log", "r00a00.outcome.4711", "slurm-4711_0.out",
                                           "sample.slurm.jobs", "r99a00.outcome"};
    for (const std::string& name : kept) write_file(dir_ / name, name + "\n");
    write_file(dir_ / "r00a00.outcome", "exit-status=0 job=4711_0 dat-size=1 dat-mtime=1.0\n");
    write_file(dir_ / "w20a00.outcome", "exit-status=1 job=4712_5 dat-size=1 dat-mtime=1.0\n");
    ProgramResult r = run({});
    EXPECT_EQ(r.exit_status, 0) << r.standard_error;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "r00a00.outcome"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "w20a00.outcome"));
    for (const std::string& name : kept) EXPECT_EQ(read_file(dir_ / name), name + "\n");

    // An outcome that cannot be removed fails the run set where it stands.
    std::filesystem::create_directory(dir_ / "r10a00.outcome");
    write_file(dir_ / "r10a00.outcome" / "x", "");
    r = run({});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.standard_error, "casegen: r10a00.outcome: cannot remove: Is a directory, while removing the "
                                "outcome of a run written anew\n");
}

}  // namespace
}  // namespace casegen::testing
