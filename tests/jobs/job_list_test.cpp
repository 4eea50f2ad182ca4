// The job list sample.qjob: started from its two header lines whatever was
// there before, then one line appended per run after whatever the file holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs/job_list.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

PlannedRun run_named(std::string name) {
    PlannedRun run;
    run.name = std::move(name);
    return run;
}

class JobList : public ::testing::Test {
protected:
    Lines job_list() const { return split_lines(read_file(dir_ / "sample.qjob"), "|"); }

    ScratchDir dir_;
    InDirectory here_{dir_.path()};
    RunSetDirectory directory_ = RunSetDirectory::lock();
};

TEST_F(JobList, StartReplacesAnyEarlierFileByTheTwoHeaderLines) {
    const std::string stale[] = {"",
                                 "x",
                                 "#! /bin/csh\n",
                                 "no newline at all",
                                 "#! /bin/csh\n#\nvelkor-and-quorin.exec r00a00\nvelkor-and-quorin.exec w00a00\n",
                                 std::string(100000, 'y') + "\n" + std::string(300, 'z')};
    for (const std::string& old : stale) {
        SCOPED_TRACE(::testing::Message() << "earlier file of " << old.size() << " bytes");
        write_file(dir_ / "sample.qjob", old);
        start_job_list(directory_);
        EXPECT_EQ(read_file(dir_ / "sample.qjob"), "#! /bin/csh\n#\n");
    }
}

TEST_F(JobList, StartCreatesAMissingFile) {
    start_job_list(directory_);
    EXPECT_EQ(job_list(), (Lines{"#! /bin/csh|", "#|"}));
}

TEST_F(JobList, EachRunAddsOneLine) {
    for (int k : {0, 1, 3, 12}) {
        SCOPED_TRACE(::testing::Message() << k << " runs");
        start_job_list(directory_);
        Lines expected = {"#! /bin/csh|", "#|"};
        for (int n = 0; n < k; ++n) {
            std::string run = std::to_string(10 + n);
            run.insert(0, "r");
            run.append("a00");
            outjob(directory_, run_named(run));
            expected.push_back("velkor-and-quorin.exec " + run + "|");
        }
        EXPECT_EQ(job_list(), expected);
    }
}

TEST_F(JobList, RunLineIsTheTrimmedRunName) {
    const struct {
        const char* run;
        const char* line;
    } rows[] = {
        {"r00a00", "velkor-and-quorin.exec r00a00|"},
        {"", "velkor-and-quorin.exec |"},           // all blank: 23 characters, the blank kept
        {"a b  c   ", "velkor-and-quorin.exec a b  c|"},  // inner blanks kept
        {" ku", "velkor-and-quorin.exec  ku|"},     // a leading blank is part of the name
        {"x", "velkor-and-quorin.exec x|"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.run);
        start_job_list(directory_);
        outjob(directory_, run_named(row.run));
        EXPECT_EQ(job_list(), (Lines{"#! /bin/csh|", "#|", row.line}));
    }
    // A name filling the whole field: 23 + 255 characters.
    std::string full(255, 'n');
    full[100] = ' ';
    start_job_list(directory_);
    outjob(directory_, run_named(full));
    EXPECT_EQ(job_list(), (Lines{"#! /bin/csh|", "#|", "velkor-and-quorin.exec " + full + "|"}));
}

TEST_F(JobList, MissingFileIsCreatedWithTheRunLineAlone) {
    start_job_list(directory_);
    std::filesystem::remove(dir_ / "sample.qjob");
    outjob(directory_, run_named("w00a00"));
    EXPECT_EQ(read_file(dir_ / "sample.qjob"), "velkor-and-quorin.exec w00a00\n");
}

TEST_F(JobList, LastLineWithoutNewlineIsContinued) {
    write_file(dir_ / "sample.qjob", "#! /bin/csh\n#\nvelkor-and-quorin.exec r00a00");
    outjob(directory_, run_named("w00a00"));
    EXPECT_EQ(read_file(dir_ / "sample.qjob"),
              "#! /bin/csh\n#\nvelkor-and-quorin.exec r00a00velkor-and-quorin.exec w00a00\n");
}

TEST_F(JobList, LinesLongerThanTheReadBufferAreKept) {
    const std::string before = "#! /bin/csh\n#\n" + std::string(81, 'a') + "\n" + std::string(5000, 'b') +
                               "\n\n   \n" + std::string(80, 'c') + "\n";
    write_file(dir_ / "sample.qjob", before);
    outjob(directory_, run_named("r10r01"));
    EXPECT_EQ(read_file(dir_ / "sample.qjob"), before + "velkor-and-quorin.exec r10r01\n");
}

TEST_F(JobList, EmptyFileGetsTheRunLineAlone) {
    write_file(dir_ / "sample.qjob", "");
    outjob(directory_, run_named("r00a00"));
    EXPECT_EQ(read_file(dir_ / "sample.qjob"), "velkor-and-quorin.exec r00a00\n");
}

}  // namespace
}  // namespace casegen::testing
