// casegen --slurm as a user runs it: the run set as always plus
// sample.slurm, with the site's #SBATCH lines, for the plan the options give.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace casegen::testing {
namespace {

std::string golden_script() { return read_file(source_path("tests/jobs/golden/built-in.slurm")); }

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

TEST_F(ClusterScript, ComponentsWithoutFollowUpsGiveOneArray) {
    // No keel, frud or rudr: no w.. runs, so nothing waits for anything.
    ProgramResult r = run({"--slurm", "--components=hull,bulb,wing,surf"});
    EXPECT_EQ(r.exit_status, 0) << r.standard_error;
    const std::string golden = golden_script();
    const std::string last_base_line = "r00a00 to r20r03\"\n";
    EXPECT_EQ(read_file(dir_ / "sample.slurm"), golden.substr(0, golden.find(last_base_line) + last_base_line.size()));
}

}  // namespace
}  // namespace casegen::testing
