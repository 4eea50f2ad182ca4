// The record lists each file as casegen left it: a file that someone changes
// after casegen closed it, even before the record is written, is not taken
// for casegen's, and a later call keeps it.
#include "runset/run_set_keeper.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/run_set_directory.hpp"
#include "runset/record_reader.hpp"
#include "support/scratch_dir.hpp"

namespace casegen::testing {
namespace {

void write_run_set_file(RunSetDirectory& directory, const std::string& name, std::string_view line) {
    directory.write_file(name, "writing " + name, std::string(line) + "\n");
}

// A call's directory, made current, and the facts of an empty plan.
class RunSetKeeperTest : public ::testing::Test {
protected:
    RunSetKeeperTest() { facts.plan = &plan; }

    ScratchDir dir;
    InDirectory here{dir.path()};
    const RunPlan plan;
    RunSetFacts facts;
};

TEST_F(RunSetKeeperTest, AFileChangedAfterCasegenClosedItIsNeverRetired) {
    std::vector<std::string> warnings;
    auto warn = [&warnings](const std::string& text) { warnings.push_back(text); };

    {
        RunSetDirectory directory = RunSetDirectory::lock();
        RunSetKeeper keeper(directory, warn);
        keeper.begin({"r00a00.dat", "r00a00.clt"}, true);
        write_run_set_file(directory, "r00a00.dat", "casegen's");
        write_run_set_file(directory, "r00a00.clt", "casegen's");
        write_file(dir / "r00a00.dat", "changed before the record was written\n");
        // Appended to by name, as the job list is when its handle is lost:
        // the record looks at what the name holds.
        directory.append("r00a00.clt", "adding to r00a00.clt", "appended\n");
        keeper.finish(&facts);
    }
    const RecordFileList record = read_record_file_list();
    ASSERT_EQ(record.files.size(), 2u);
    EXPECT_EQ(record.files[0].name, "r00a00.dat");
    ASSERT_TRUE(record.files[0].state.has_value());
    EXPECT_EQ(record.files[0].state->size, 10) << "the size casegen wrote";
    ASSERT_TRUE(record.files[1].state.has_value());
    EXPECT_EQ(record.files[1].state->size, 19) << "the size after the append";

    // The next call writes other names: the unchanged file goes, the changed one stays.
    {
        RunSetDirectory directory = RunSetDirectory::lock();
        RunSetKeeper keeper(directory, warn);
        keeper.begin({"r10a00.dat"}, true);
        write_run_set_file(directory, "r10a00.dat", "casegen's");
        keeper.finish(&facts);
    }
    EXPECT_EQ(list_dir(dir.path()),
              (std::vector<std::string>{"r00a00.dat", "r10a00.dat", "run-set.json"}))
        << "r00a00.clt, as casegen left it, retired";
    EXPECT_EQ(read_file(dir / "r00a00.dat"), "changed before the record was written\n");
    EXPECT_EQ(warnings, std::vector<std::string>{"r00a00.dat changed since casegen wrote it; kept"});
}

// A name given twice is one file: the intent and the record list it once,
// where it first came, and the names after it keep their order.
TEST_F(RunSetKeeperTest, EachNameIsListedOnceInWritingOrder) {
    auto names_of = [](const RecordFileList& record) {
        std::vector<std::string> names;
        for (const ListedFile& f : record.files) names.push_back(f.name + (f.pending ? " (pending)" : ""));
        return names;
    };
    RunSetDirectory directory = RunSetDirectory::lock();
    RunSetKeeper keeper(directory, [](const std::string& text) { ADD_FAILURE() << text; });
    keeper.begin({"r00a00.dat", "r00a00.clt", "r00a00.dat", "sample.qjob", "r00a00.clt", "r10a00.dat"}, true);
    EXPECT_EQ(names_of(read_record_file_list()),
              (std::vector<std::string>{"r00a00.dat (pending)", "r00a00.clt (pending)", "sample.qjob (pending)",
                                        "r10a00.dat (pending)"}));
    for (const char* name : {"r10a00.dat", "sample.qjob", "r00a00.clt", "r00a00.dat"})
        write_run_set_file(directory, name, "x");
    keeper.finish(&facts);
    EXPECT_EQ(names_of(read_record_file_list()),
              (std::vector<std::string>{"r00a00.dat", "r00a00.clt", "sample.qjob", "r10a00.dat"}));
}

}  // namespace
}  // namespace casegen::testing
