// A later call retires an earlier call's files by their content: a file
// that anyone changed, even to the same size within the same second, is
// kept with a warning; a record of the first format retires nothing.
#include "runset/run_set_keeper.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runset/record_reader.hpp"
#include "support/scratch_dir.hpp"
#include "support/test_directory.hpp"

namespace casegen::testing {
namespace {

// A call's directory, made current, and the facts of an empty plan.
class RunSetKeeperTest : public ::testing::Test {
protected:
    RunSetKeeperTest() { facts.plan = &plan; }

    // One call writing `names`, each holding "casegen's", and keeping a
    // record; returns its warnings.
    std::vector<std::string> call(const std::vector<std::string>& names, bool record = true) {
        TestDirectory here;
        RunSetKeeper keeper(here.directory, [&here](const std::string& text) { here.warnings.push_back(text); });
        for (const std::string& name : names) here.directory.write_file(name, "writing " + name, "casegen's\n");
        keeper.finish(record ? &facts : nullptr, false);
        return here.warnings;
    }

    ScratchDir dir;
    InDirectory in_dir{dir.path()};
    const RunPlan plan;
    RunSetFacts facts;
};

TEST_F(RunSetKeeperTest, AChangedFileIsNeverRetiredWhateverItsSizeAndTime) {
    EXPECT_EQ(call({"r00a00.dat", "r00a00.clt", "r10a00.dat"}), std::vector<std::string>{});
    const RecordFileList record = read_record_file_list();
    ASSERT_EQ(record.files.size(), 3u);
    EXPECT_EQ(record.files[0].name, "r00a00.dat");
    EXPECT_EQ(record.files[0].content.size, 10);

    // The same size, the same time: only the content tells.
    const auto time = std::filesystem::last_write_time(dir / "r00a00.dat");
    write_file(dir / "r00a00.dat", "the user's");
    std::filesystem::last_write_time(dir / "r00a00.dat", time);
    EXPECT_EQ(call({"r20a00.dat"}), std::vector<std::string>{"r00a00.dat changed since casegen wrote it; kept"});
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"r00a00.dat", "r20a00.dat", "run-set.json"}))
        << "r00a00.clt and r10a00.dat, as casegen left them, retired";

    // A call keeping no record retires the earlier one's files and removes it.
    EXPECT_EQ(call({"r30a00.dat"}, false), std::vector<std::string>{});
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"r00a00.dat", "r30a00.dat"}));
}

TEST_F(RunSetKeeperTest, ARecordOfTheFirstFormatRetiresNothing) {
    write_file(dir / "r00a00.dat", "casegen's\n");
    write_file(dir / "run-set.json",
               "{\"files\": [{\"name\": \"r00a00.dat\", \"size\": 10, \"mtime_ns\": 1}, {\"name\": \"r00a00.clt\", "
               "\"pending\": true}], \"format\": 1}");
    EXPECT_EQ(call({"r10a00.dat"}),
              std::vector<std::string>{"run-set.json is of an earlier format, without the files' digests: no earlier "
                                       "file retired, 2 kept (r00a00.dat, r00a00.clt)"});
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"r00a00.dat", "r10a00.dat", "run-set.json"}));
}

TEST_F(RunSetKeeperTest, ARecordThatCannotBeReadRetiresNothingAndStays) {
    write_file(dir / "r00a00.dat", "casegen's\n");
    write_file(dir / "run-set.json", "{\"files\": [");
    EXPECT_EQ(call({"r10a00.dat"}, false),
              std::vector<std::string>{"run-set.json cannot be read (no JSON at byte 11); no earlier file retired"});
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"r00a00.dat", "r10a00.dat", "run-set.json"}));
}

}  // namespace
}  // namespace casegen::testing
