// The job list sample.qjob: its two header lines, then one line per run of
// the plan, written whole over whatever stood at the name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs/job_list.hpp"
#include "support/scratch_dir.hpp"
#include "support/test_directory.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

RunPlan plan_of(const std::vector<std::string>& names) {
    RunPlan plan;
    for (const std::string& name : names) {
        PlannedRun run;
        run.name = name;
        plan.add_run(run, plan.condition_list.size());
    }
    return plan;
}

class JobList : public ::testing::Test {
protected:
    Lines written(const RunPlan& plan) {
        {
            TestDirectory here;
            write_job_list(here.directory, plan);
            here.commit();
        }
        return split_lines(read_file(dir_ / "sample.qjob"), "|");
    }

    ScratchDir dir_;
    InDirectory here_{dir_.path()};
};

TEST_F(JobList, HeaderThenALineARunWhateverStoodThere) {
    const std::string stale[] = {"", "no newline at all", "#! /bin/csh\n#\nvelkor-and-quorin.exec r00a00\n",
                                 std::string(100000, 'y') + "\n" + std::string(300, 'z')};
    for (const std::string& old : stale) {
        SCOPED_TRACE(::testing::Message() << "earlier file of " << old.size() << " bytes");
        write_file(dir_ / "sample.qjob", old);
        EXPECT_EQ(written(plan_of({"r10a00", "w10a00"})),
                  (Lines{"#! /bin/csh|", "#|", "velkor-and-quorin.exec r10a00|", "velkor-and-quorin.exec w10a00|"}));
    }
    std::filesystem::remove(dir_ / "sample.qjob");
    EXPECT_EQ(written(plan_of({})), (Lines{"#! /bin/csh|", "#|"}));
}

TEST_F(JobList, RunLineIsTheTrimmedRunName) {
    const struct {
        std::string run;
        std::string line;
    } rows[] = {
        {"r00a00", "velkor-and-quorin.exec r00a00|"},
        {"", "velkor-and-quorin.exec |"},                 // all blank: 23 characters, the blank kept
        {"a b  c   ", "velkor-and-quorin.exec a b  c|"},  // inner blanks kept
        {" ku", "velkor-and-quorin.exec  ku|"},           // a leading blank is part of the name
        // A name filling the whole field: 23 + 255 characters; more is cut.
        {std::string(100, 'n') + " " + std::string(154, 'n') + "xyz",
         "velkor-and-quorin.exec " + std::string(100, 'n') + " " + std::string(154, 'n') + "|"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.run);
        EXPECT_EQ(outjob(plan_of({row.run}).runs[0]), row.line.substr(0, row.line.size() - 1) + "\n");
    }
}

TEST_F(JobList, AScriptBeginningWithHashBangIsMadeExecutable) {
    const mode_t mask = ::umask(022);
    written(plan_of({"r00a00"}));
    ::umask(mask);
    EXPECT_EQ(std::filesystem::status(dir_ / "sample.qjob").permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0755));
}

}  // namespace
}  // namespace casegen::testing
