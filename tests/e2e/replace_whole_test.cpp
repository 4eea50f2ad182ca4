// A run set directory never loses a user's file: the hazards a user meets,
// each as the user meets it, with the built program. (Kills at random
// moments of a large study, on the disk and on a file system of 1-second
// timestamps, are scripts/checks/replace-whole.sh.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "driver/command.hpp"
#include "driver/command_line.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

constexpr const char* small_csv = "heel,set,speed,yaw,dkeel,drudr\n30,1,0,0,0,0\n30,2,8,2,5,2\n";
constexpr const char* heel20_csv = "heel,set,speed,yaw,dkeel,drudr\n20,1,0,0,0,0\n20,1,6,0,0,0\n";

// A call stopped part-way (here by a file size limit) leaves the earlier run
// set exactly as it was; a user's edit of one of its files is then the
// user's, and the next study keeps it.
TEST(ReplaceWhole, AnInterruptedCallLeavesTheEarlierRunSetAndTheUsersEdits) {
    ScratchDir inputs;
    write_file(inputs / "small.csv", small_csv);
    write_file(inputs / "heel20.csv", heel20_csv);
    write_file(inputs / "study-a.deck", study_a_deck());
    const std::filesystem::path deck = inputs / "study-a.deck";
    ScratchDir dir;
    ASSERT_EQ(run_program_with_args(dir.path(), {"--record"}, deck).exit_status, 0);
    std::vector<std::string> before = list_dir(dir.path());
    const std::string record = read_file(dir / "run-set.json");

    RunOptions limited;
    limited.file_size_limit = 4096;
    const ProgramResult stopped =
        run_program_with_args(dir.path(), {"-m", (inputs / "small.csv").string()}, deck, {}, limited);
    EXPECT_EQ(stopped.exit_status, 1);
    EXPECT_EQ(list_dir(dir.path()), before) << "nothing of the stopped call";
    EXPECT_EQ(read_file(dir / "run-set.json"), record);

    write_file(dir / "r10r01.dat", "the user's own\n");
    const ProgramResult next = run_program_with_args(dir.path(), {"-m", (inputs / "heel20.csv").string()}, deck);
    EXPECT_EQ(next.exit_status, 0);
    EXPECT_EQ(next.standard_error, "casegen: warning: r10r01.dat changed since casegen wrote it; kept\n");
    EXPECT_EQ(read_file(dir / "r10r01.dat"), "the user's own\n");
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"r10r01.dat", "r20a00.clt", "r20a00.dat", "run-set.json",
                                                             "sample.qjob", "w20a00.clt", "w20a00.dat"}));
}

// The 32-bit program takes 64-bit times: a file dated 2040 at a name it
// writes is replaced as any other.
TEST(ReplaceWhole, AFileDatedAfter2038IsReplacedAsAnyOther) {
    ScratchDir inputs;
    write_file(inputs / "study-a.deck", study_a_deck());
    ScratchDir dir;
    write_file(dir / "r00a00.dat", "old\n");
    write_file(dir / "notes.txt", "the user's\n");
    const timespec times[2] = {{2208988800, 0}, {2208988800, 0}};  // 2040-01-01
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "r00a00.dat").c_str(), times, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "notes.txt").c_str(), times, 0), 0);
    const ProgramResult result = run_program_with_args(dir.path(), {"--record"}, inputs / "study-a.deck");
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    EXPECT_EQ(read_file(dir / "r00a00.dat"), read_file(source_path("tests/e2e/golden/study-a/r00a00.dat")));
}

// Syncing is the commit's first, third and last step; --no-sync leaves all
// three out and nothing else.
TEST(ReplaceWhole, WithoutSyncTheCommitMakesThreeOperationsFewer) {
    ScratchDir inputs;
    write_file(inputs / "study-a.deck", study_a_deck());
    auto operations = [&](std::vector<std::string> args) {
        args.push_back((inputs / "study-a.deck").string());
        std::vector<std::string_view> views(args.begin(), args.end());
        const CommandLine line = parse_command_line(views);
        EXPECT_EQ(line.error, "");
        ScratchDir dir;
        InDirectory here(dir.path());
        FileFaults counted;
        run_command(line.options, &counted);
        return counted.operations();
    };
    EXPECT_EQ(operations({"--no-sync"}), operations({}) - 3);
    // The third and last sync of a synced call, made to fail, are syncs.
    const std::int64_t all = operations({});
    for (const std::int64_t k : {all - 1}) {
        ScratchDir dir;
        InDirectory here(dir.path());
        std::vector<std::string> args{(inputs / "study-a.deck").string()};
        std::vector<std::string_view> views(args.begin(), args.end());
        FileFaults faults = FileFaults::fail_at(k);
        EXPECT_EQ(failure_of([&] { run_command(parse_command_line(views).options, &faults); }),
                  ".: cannot sync: Input/output error, while putting the run set in place");
    }
}

}  // namespace
}  // namespace casegen::testing
