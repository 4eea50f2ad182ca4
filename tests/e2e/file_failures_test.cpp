// Real file failures met by the built program: an output name taken by a
// directory, a dangling link or a link to a full device. Each must end the
// program with status 1 and exactly one diagnostic line, and leave every
// file written before it as a successful run writes it. Permission bits make
// no failure for root, so every obstacle here is one that root meets too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

enum class Obstacle { directory, full_device, dangling_link };

struct FileFailureCase {
    const char* label;
    const char* name;  // where the obstacle stands
    Obstacle obstacle;
    const char* diagnostic;  // the whole line on standard error, without its newline
    std::vector<std::string> written_before;  // run files complete before the failure
    std::size_t job_lines;                    // lines of the job list before the failure
};

void PrintTo(const FileFailureCase& c, std::ostream* os) { *os << c.label; }

void place(const std::filesystem::path& dir, const FileFailureCase& c) {
    const std::filesystem::path at = dir / c.name;
    switch (c.obstacle) {
    case Obstacle::directory: std::filesystem::create_directory(at); break;
    case Obstacle::full_device: std::filesystem::create_symlink("/dev/full", at); break;
    case Obstacle::dangling_link: std::filesystem::create_symlink(dir / "missing" / "file", at); break;
    }
}

class FileFailure : public ::testing::TestWithParam<FileFailureCase> {};

TEST_P(FileFailure, EndsWithOneLineAndKeepsWhatWasWritten) {
    const FileFailureCase& c = GetParam();
    const std::filesystem::path golden = source_path("tests/e2e/golden/study-a");
    ScratchDir dir;
    place(dir.path(), c);

    ProgramResult result = run_program(dir.path(), study_a_deck());
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error, std::string(c.diagnostic) + "\n");

    std::set<std::string> expected(c.written_before.begin(), c.written_before.end());
    expected.insert(c.name);
    if (c.job_lines > 0) expected.insert("sample.qjob");
    const std::vector<std::string> present = list_dir(dir.path());
    EXPECT_EQ(std::set<std::string>(present.begin(), present.end()), expected);

    for (const std::string& name : c.written_before)
        EXPECT_EQ(read_file(dir / name), read_file(golden / name)) << name;
    if (c.job_lines > 0 && std::string(c.name) != "sample.qjob") {
        EXPECT_EQ(read_file(dir / "sample.qjob"), first_lines(read_file(golden / "sample.qjob"), c.job_lines));
    }
    // The obstacle itself is left as it was.
    if (c.obstacle == Obstacle::directory) {
        EXPECT_TRUE(std::filesystem::is_directory(dir / c.name));
        EXPECT_TRUE(std::filesystem::is_empty(dir / c.name));
    } else {
        EXPECT_TRUE(std::filesystem::is_symlink(dir / c.name));
    }
}

const std::vector<std::string> first_run{"r00a00.dat", "r00a00.clt"};
const std::vector<std::string> first_three_runs{"r00a00.dat", "r00a00.clt", "w00a00.dat",
                                                "w00a00.clt", "r10a00.dat", "r10a00.clt"};

INSTANTIATE_TEST_SUITE_P(
    Obstacles, FileFailure,
    ::testing::Values(
        FileFailureCase{"JobListIsADirectory", "sample.qjob", Obstacle::directory,
                        "casegen: sample.qjob: cannot open: Is a directory, while starting the job list",
                        {}, 0},
        FileFailureCase{"JobListOnAFullDevice", "sample.qjob", Obstacle::full_device,
                        "casegen: sample.qjob: cannot write: No space left on device, while starting the job list",
                        {}, 0},
        FileFailureCase{"JobListLinkLeadsNowhere", "sample.qjob", Obstacle::dangling_link,
                        "casegen: sample.qjob: cannot open: No such file or directory, while starting the job list",
                        {}, 0},
        FileFailureCase{"FirstCaseInputFileIsADirectory", "r00a00.dat", Obstacle::directory,
                        "casegen: r00a00.dat: cannot open: Is a directory, while writing the case input file of "
                        "run r00a00",
                        {}, 2},
        FileFailureCase{"FirstCollectionFileOnAFullDevice", "r00a00.clt", Obstacle::full_device,
                        "casegen: r00a00.clt: cannot write: No space left on device, while writing the "
                        "collection control file of run r00a00",
                        {"r00a00.dat"}, 2},
        FileFailureCase{"FirstCaseInputFileOnAFullDevice", "r00a00.dat", Obstacle::full_device,
                        "casegen: r00a00.dat: cannot write: No space left on device, while writing the case "
                        "input file of run r00a00",
                        {}, 2},
        FileFailureCase{"LaterCaseInputFileIsADirectory", "w10a00.dat", Obstacle::directory,
                        "casegen: w10a00.dat: cannot open: Is a directory, while writing the case input file of "
                        "run w10a00",
                        first_three_runs, 5},
        FileFailureCase{"LaterCollectionFileLinkLeadsNowhere", "r10r01.clt", Obstacle::dangling_link,
                        "casegen: r10r01.clt: cannot open: No such file or directory, while writing the "
                        "collection control file of run r10r01",
                        {"r00a00.dat", "r00a00.clt", "w00a00.dat", "w00a00.clt", "r10a00.dat", "r10a00.clt",
                         "w10a00.dat", "w10a00.clt", "r10r01.dat"},
                        6}),
    [](const auto& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace casegen::testing
