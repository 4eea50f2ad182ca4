// Output files: written whole under a temporary name and renamed over their
// name, never written through what stands there; appends with one write;
// every I/O failure named, with no temporary file left behind. The run set's
// directory: its lock, the names it held, the states of the files closed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"
#include "base/failure.hpp"
#include "files/output_file.hpp"
#include "files/run_set_directory.hpp"
#include "files/temporary_files.hpp"

namespace casegen {
namespace {

using testing::failure_of;
using testing::list_dir;
using testing::read_file;
using testing::write_file;

constexpr const char* step = "writing the case input file of run r00a00";

mode_t permissions(const std::filesystem::path& file) {
    struct stat st {};
    EXPECT_EQ(::lstat(file.c_str(), &st), 0) << file;
    return st.st_mode & 07777;
}

void write_whole_file(const std::string& name, const std::string& record) {
    OutputFile file(name, step);
    file.write(record + "\n");
    file.close();
}

// Sets the umask for the life of the object.
class Umask {
public:
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t previous_;
};

class OutputFileTest : public ::testing::Test {
protected:
    testing::ScratchDir dir;
    testing::InDirectory here{dir.path()};
};

TEST_F(OutputFileTest, MissingFileIsCreated) {
    OutputFile file("r00a00.dat", step);
    file.write("GENERAL\n");
    file.write("         1         2         3\n");
    file.close();
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"r00a00.dat"});
    EXPECT_EQ(read_file(dir / "r00a00.dat"), "GENERAL\n         1         2         3\n");
}

TEST_F(OutputFileTest, ExistingFileIsReplacedWhole) {
    for (const std::string& old : {std::string(100000, 'x') + "\nold tail\n", std::string("ne"), std::string()}) {
        write_file(dir / "r00a00.dat", old);
        write_whole_file("r00a00.dat", "new");
        EXPECT_EQ(read_file(dir / "r00a00.dat"), "new\n");
    }
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"r00a00.dat"});
}

TEST_F(OutputFileTest, NameKeepsItsOldContentUntilTheClose) {
    write_file(dir / "r00a00.dat", "old\n");
    OutputFile file("r00a00.dat", step);
    // Past the point where pending records are written out.
    for (int k = 0; k < 20000; ++k) file.write("a line of the new file\n");
    EXPECT_EQ(read_file(dir / "r00a00.dat"), "old\n");
    EXPECT_EQ(list_dir(dir.path()).size(), 2u) << "the new file stands beside the old one";
    file.close();
    EXPECT_EQ(read_file(dir / "r00a00.dat").size(), 20000u * 23u);
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"r00a00.dat"});
}

TEST_F(OutputFileTest, LeadingAndTrailingBlanksOfTheNameAreIgnored) {
    write_whole_file("   r10r01.clt   ", "one");
    // A whole text field as the name: its padding is not part of the name.
    write_whole_file("r10r01.dat" + std::string(245, ' '), "two");
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"r10r01.clt", "r10r01.dat"}));
    EXPECT_EQ(read_file(dir / "r10r01.clt"), "one\n");
    EXPECT_EQ(read_file(dir / "r10r01.dat"), "two\n");
}

TEST_F(OutputFileTest, ManyRecordsArriveInOrder) {
    std::string expected;
    OutputFile file("many.dat", step);
    for (std::int32_t k = 0; k < 20000; ++k) {
        char line[32];
        std::snprintf(line, sizeof line, "%10d end\n", static_cast<int>(k));
        file.write(line);
        expected += line;
    }
    file.close();
    EXPECT_EQ(read_file(dir / "many.dat"), expected);
}

TEST_F(OutputFileTest, SymbolicLinkIsReplacedAndItsTargetKept) {
    testing::ScratchDir elsewhere;
    write_file(elsewhere / "target", "not ours\n");
    std::filesystem::create_symlink(elsewhere / "target", dir / "r00a00.dat");
    std::filesystem::create_symlink("/dev/full", dir / "r00a00.clt");
    std::filesystem::create_symlink(dir / "missing" / "file", dir / "sample.qjob");
    for (const char* name : {"r00a00.dat", "r00a00.clt", "sample.qjob"}) {
        write_whole_file(name, "new");
        EXPECT_FALSE(std::filesystem::is_symlink(dir / name)) << name;
        EXPECT_EQ(read_file(dir / name), "new\n") << name;
    }
    EXPECT_EQ(read_file(elsewhere / "target"), "not ours\n");
}

TEST_F(OutputFileTest, HardLinkedFileIsReplacedAndTheOtherNameKeepsTheOldContent) {
    write_file(dir / "r00a00.dat", "old\n");
    std::filesystem::create_hard_link(dir / "r00a00.dat", dir / "backup.dat");
    write_whole_file("r00a00.dat", "new");
    EXPECT_EQ(read_file(dir / "r00a00.dat"), "new\n");
    EXPECT_EQ(read_file(dir / "backup.dat"), "old\n");
}

TEST_F(OutputFileTest, PermissionBits) {
    Umask mask(022);
    // New: 0666 less the umask, 0777 less the umask for a script.
    write_whole_file("r00a00.dat", "GENERAL");
    write_whole_file("sample.qjob", "#! /bin/csh");
    EXPECT_EQ(permissions(dir / "r00a00.dat"), 0644u);
    EXPECT_EQ(permissions(dir / "sample.qjob"), 0755u);
    // Replaced: the old file's bits, whatever the umask takes off.
    ::chmod((dir / "r00a00.dat").c_str(), 0600);
    ::chmod((dir / "sample.qjob").c_str(), 0474);
    write_whole_file("r00a00.dat", "GENERAL");
    write_whole_file("sample.qjob", "#! /bin/csh");
    EXPECT_EQ(permissions(dir / "r00a00.dat"), 0600u);
    EXPECT_EQ(permissions(dir / "sample.qjob"), 0474u);
    // A link is no file to take bits from.
    std::filesystem::remove(dir / "r00a00.dat");
    std::filesystem::create_symlink("/dev/null", dir / "r00a00.dat");
    Umask strict(077);
    write_whole_file("r00a00.dat", "GENERAL");
    EXPECT_EQ(permissions(dir / "r00a00.dat"), 0600u);
}

// Whatever is not a regular file at the name: nothing is written, nothing
// created, the obstacle stays.
TEST_F(OutputFileTest, NameThatIsNoRegularFileIsAFailure) {
    std::filesystem::create_directory(dir / "directory.dat");
    ASSERT_EQ(::mkfifo((dir / "fifo.dat").c_str(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = (dir / "socket.dat").string();
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const struct {
        const char* name;
        const char* reason;
    } rows[] = {{"directory.dat", "Is a directory"}, {"fifo.dat", "not a regular file"},
                {"socket.dat", "not a regular file"}};
    RunSetDirectory directory = RunSetDirectory::lock();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(failure_of([&] { write_whole_file(row.name, "new"); }),
                  std::string(row.name) + ": cannot open: " + row.reason + ", while " + step);
        EXPECT_EQ(failure_of([&] { directory.append(row.name, "adding run r00a00 to the job list", "line\n"); }),
                  std::string(row.name) + ": cannot open: " + row.reason +
                      ", while adding run r00a00 to the job list");
    }
    ::close(sock);
    EXPECT_EQ(list_dir(dir.path()),
              (std::vector<std::string>{"directory.dat", "fifo.dat", "socket.dat"}));
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo.dat"));
}

TEST_F(OutputFileTest, MissingDirectoryCannotBeCreatedIn) {
    EXPECT_EQ(failure_of([] { write_whole_file("no/such.dat", "x"); }),
              "no/such.dat: cannot create: No such file or directory, while writing the case input file "
              "of run r00a00");
}

TEST_F(OutputFileTest, AppendsGoAfterWhateverTheFileHolds) {
    const struct {
        const char* before;  // nullptr: no file
        const char* after;
    } rows[] = {
        {nullptr, "appended\n"},
        {"", "appended\n"},
        {"#! /bin/csh\n#\n", "#! /bin/csh\n#\nappended\n"},
        {"#! /bin/csh\nhalf", "#! /bin/csh\nhalfappended\n"},  // a last line without newline goes on
    };
    RunSetDirectory directory = RunSetDirectory::lock();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.before == nullptr ? "no file" : row.before);
        std::filesystem::remove(dir / "sample.qjob");
        if (row.before != nullptr) write_file(dir / "sample.qjob", row.before);
        directory.append("sample.qjob", "adding run r00a00 to the job list", "appended\n");
        EXPECT_EQ(read_file(dir / "sample.qjob"), row.after);
    }
}

TEST_F(OutputFileTest, AppendsGoThroughTheKeptHandleWhileTheNameRefersToIt) {
    Umask mask(0222);  // the new job list is read-only
    FileFaults counted;
    RunSetDirectory directory = RunSetDirectory::lock(".", &counted);
    directory.write_file_kept_open("sample.qjob", "starting the job list", "#! /bin/csh\n#\n");
    EXPECT_EQ(permissions(dir / "sample.qjob"), 0555u);
    const std::int64_t before = counted.operations();
    directory.append("sample.qjob", "adding run r00a00 to the job list", "one\n");
    EXPECT_EQ(counted.operations() - before, 2) << "open (the look at the name) and write";
    EXPECT_EQ(read_file(dir / "sample.qjob"), "#! /bin/csh\n#\none\n");

    // Replaced in between: the new file is opened by name, the kept one left.
    write_file(dir / "other", "other\n");
    std::filesystem::rename(dir / "other", dir / "sample.qjob");
    const std::int64_t between = counted.operations();
    directory.append("sample.qjob", "adding run w00a00 to the job list", "two\n");
    EXPECT_EQ(counted.operations() - between, 3) << "open, write, close";
    EXPECT_EQ(read_file(dir / "sample.qjob"), "other\ntwo\n");
}

TEST_F(OutputFileTest, AppendNeverFollowsASymbolicLink) {
    testing::ScratchDir elsewhere;
    write_file(elsewhere / "target", "not ours\n");
    std::filesystem::create_symlink(elsewhere / "target", dir / "sample.qjob");
    RunSetDirectory directory = RunSetDirectory::lock();
    EXPECT_EQ(failure_of([&] { directory.append("sample.qjob", "adding run r00a00 to the job list", "x\n"); }),
              "sample.qjob: cannot open: not a regular file, while adding run r00a00 to the job list");
    EXPECT_EQ(read_file(elsewhere / "target"), "not ours\n");
}

struct FaultRow {
    std::int64_t k;
    const char* operation;
};

class InjectedFault : public OutputFileTest, public ::testing::WithParamInterface<FaultRow> {};

// The operations of an existing file replaced: a look at the name, the
// temporary file created and given the old bits, written, closed and
// renamed. A failure at any of them leaves the old content and no
// temporary file.
TEST_P(InjectedFault, IsReportedWithTheOperationAndLeavesTheOldFile) {
    write_file(dir / "r00a00.clt", "old\n");
    FileFaults faults = FileFaults::fail_at(GetParam().k);
    RunSetDirectory directory = RunSetDirectory::lock(".", &faults);
    EXPECT_EQ(failure_of([&] {
                  directory.write_file("r00a00.clt", "writing the collection control file of run r00a00", "r00a00\n");
              }),
              std::string("r00a00.clt: cannot ") + GetParam().operation +
                  ": Input/output error, while writing the collection control file of run r00a00");
    EXPECT_EQ(faults.operations(), GetParam().k);
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"r00a00.clt"});
    EXPECT_EQ(read_file(dir / "r00a00.clt"), "old\n");
}

INSTANTIATE_TEST_SUITE_P(EachOperation, InjectedFault,
                         ::testing::Values(FaultRow{1, "open"}, FaultRow{2, "create"}, FaultRow{3, "set permissions"},
                                           FaultRow{4, "write"}, FaultRow{5, "close"}, FaultRow{6, "rename"}),
                         [](const auto& p) {
                             std::string name = p.param.operation;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_F(OutputFileTest, FaultBeyondTheLastOperationChangesNothing) {
    FileFaults faults = FileFaults::fail_at(6);  // a new file has no permissions to take over: five operations
    RunSetDirectory directory = RunSetDirectory::lock(".", &faults);
    directory.write_file("r00a00.clt", step, "r00a00\n");
    EXPECT_EQ(read_file(dir / "r00a00.clt"), "r00a00\n");
}

TEST_F(OutputFileTest, TemporaryNamesAreRecognisedAndSwept) {
    EXPECT_EQ(process_number(), std::to_string(::getpid()));
    const std::string temporary = temporary_name("r00a00.dat", "12345");
    EXPECT_EQ(temporary, ".casegen-tmp-12345-r00a00.dat");
    EXPECT_EQ(temporary_name("sub/r00a00.dat", "12345"), "sub/" + temporary);
    const struct {
        const char* entry;
        bool temporary;
    } rows[] = {{".casegen-tmp-12-r00a00.dat", true}, {".casegen-tmp-1-x", true},
                {".casegen-tmp--r00a00.dat", false},  {".casegen-tmp-12-", false},
                {".casegen-tmp-12r00a00.dat", false}, {"casegen-tmp-12-r00a00.dat", false},
                {"r00a00.dat", false}};
    for (const auto& row : rows) EXPECT_EQ(is_temporary_name(row.entry), row.temporary) << row.entry;

    write_file(dir / ".casegen-tmp-12-r00a00.dat", "left by a killed run");
    write_file(dir / ".casegen-tmp-12r00a00.dat", "a file of the user's");
    std::filesystem::create_directory(dir / ".casegen-tmp-13-kept");
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY);
    std::optional<std::vector<std::string>> others = remove_leftover_temporaries(fd);
    ::close(fd);
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{".casegen-tmp-12r00a00.dat", ".casegen-tmp-13-kept"}));
    // The sweep lists what it leaves: the directory as it stands after it.
    ASSERT_TRUE(others.has_value());
    std::sort(others->begin(), others->end());
    EXPECT_EQ(*others, (std::vector<std::string>{".", "..", ".casegen-tmp-12r00a00.dat", ".casegen-tmp-13-kept"}));
}

// Under the lock, a name the directory did not hold is written without a
// look at it; every other name is looked at, whatever its case, and so is
// one this program has put a file at since.
TEST_F(OutputFileTest, NamesTheLockedDirectoryDidNotHoldAreTheOnlyOnesNotLookedAt) {
    const Umask umask(022);
    write_file(dir / "R00A00.DAT", "the user's");
    ::chmod("R00A00.DAT", 0600);
    RunSetDirectory directory = RunSetDirectory::lock();
    const struct {
        const char* name;
        bool may_hold;
    } rows[] = {{"R00A00.DAT", true}, {"r00a00.dat", true}, {".casegen-lock", true}, {"r00a01.dat", false},
                {"sub/r00a01.dat", true}, {"../r00a01.dat", true}, {"", true}, {".", true}};
    for (const auto& row : rows) EXPECT_EQ(directory.may_hold_file(row.name), row.may_hold) << row.name;

    directory.write_file("R00A00.DAT", step, "casegen's\n");
    EXPECT_EQ(permissions(dir / "R00A00.DAT"), 0600u);  // looked at: its bits kept
    directory.write_file("r00a01.dat", step, "first\n");
    EXPECT_TRUE(directory.may_hold_file("r00a01.dat"));
    ::chmod("r00a01.dat", 0640);
    directory.write_file("r00a01.dat", step, "second\n");
    EXPECT_EQ(permissions(dir / "r00a01.dat"), 0640u);
    directory.append("w00a00.dat", step, "appended\n");
    EXPECT_TRUE(directory.may_hold_file("w00a00.dat"));
    EXPECT_FALSE(directory.may_hold_file("r00a02.dat"));
}

// The state each file had as casegen closed it, for the run set record.
TEST_F(OutputFileTest, ClosedFilesAreNotedAsCasegenLeftThem) {
    auto lstat_state = [](const char* name) {
        struct stat st {};
        EXPECT_EQ(::lstat(name, &st), 0) << name;
        return std::pair{static_cast<std::int64_t>(st.st_size),
                         static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    };
    RunSetDirectory directory = RunSetDirectory::lock();
    // The last note for the name, as the record takes it.
    auto noted = [&directory](const char* name) -> std::optional<std::pair<std::int64_t, std::int64_t>> {
        std::optional<FileState> state;
        for (const ClosedFile& f : directory.closed_files())
            if (f.name == name) state = f.state;
        if (!state) return std::nullopt;
        return std::pair{state->size, state->mtime_ns};
    };

    directory.write_file("r00a00.dat", step, "before\n");
    EXPECT_EQ(noted("r00a00.dat"), std::nullopt) << "nothing noted until asked";

    directory.start_noting_closed_files();
    directory.write_file("r00a00.dat", step, "casegen's\n");
    EXPECT_EQ(noted("r00a00.dat"), lstat_state("r00a00.dat"));
    // Changed by someone else afterwards: the note keeps what casegen left.
    write_file(dir / "r00a00.dat", "someone else's longer content\n");
    EXPECT_EQ(noted("r00a00.dat")->first, 10);

    // The job list: noted once its appends are done, not before.
    directory.write_file_kept_open("sample.qjob", "starting the job list", "#! /bin/csh\n#\n");
    directory.append("sample.qjob", "adding run r00a00 to the job list", "one\n");
    EXPECT_EQ(noted("sample.qjob"), std::nullopt);
    directory.close_appends("sample.qjob", "finishing the job list");
    EXPECT_EQ(noted("sample.qjob"), lstat_state("sample.qjob"));
    EXPECT_EQ(noted("sample.qjob")->first, 18);

    // Appended to by name: what the name holds is no longer known.
    directory.append("r00a00.dat", step, "appended\n");
    EXPECT_EQ(noted("r00a00.dat"), std::nullopt);

    directory.write_file("r00a01.dat", step, "x\n");
    directory.stop_noting_closed_files();
    EXPECT_EQ(noted("r00a01.dat"), std::nullopt);
    directory.write_file("r00a01.dat", step, "y\n");
    EXPECT_EQ(noted("r00a01.dat"), std::nullopt);
}

}  // namespace
}  // namespace casegen
