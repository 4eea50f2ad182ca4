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
#include "support/test_directory.hpp"
#include "support/text_lines.hpp"
#include "base/failure.hpp"
#include "files/output_file.hpp"
#include "files/commit_marker.hpp"
#include "files/content_digest.hpp"
#include "files/run_set_directory.hpp"
#include "files/temporary_files.hpp"

namespace casegen {
namespace {

using testing::failure_of;
using testing::list_dir;
using testing::read_file;
using testing::write_file;
using testing::TestDirectory;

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
    testing::InDirectory in_dir{dir.path()};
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
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(failure_of([&] { write_whole_file(row.name, "new"); }),
                  std::string(row.name) + ": cannot open: " + row.reason + ", while " + step);
        TestDirectory here;
        EXPECT_EQ(failure_of([&] { here.directory.write_file(row.name, step, "new\n"); }),
                  std::string(row.name) + ": cannot open: " + row.reason + ", while " + step);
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

// ---------------------------------------------------------------------------
// The run set's directory: files staged, then put in place at once

// What stands in the directory, the lock file aside.
std::vector<std::string> entries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename() != ".casegen-lock") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

FileContent content_of(std::string_view bytes) {
    return {static_cast<std::int64_t>(bytes.size()), content_digest(bytes)};
}

using RunSetDirectoryTest = OutputFileTest;

TEST_F(RunSetDirectoryTest, NothingIsInPlaceBeforeTheCommitAndEverythingAfter) {
    write_file(dir / "r00a00.dat", "old dat\n");
    TestDirectory here;
    here.directory.write_file("r00a00.dat", step, "new dat\n");
    OutputFile clt = here.directory.create("r00a00.clt", step);
    clt.write("new clt\n");
    clt.close();
    EXPECT_EQ(read_file(dir / "r00a00.dat"), "old dat\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "r00a00.clt"));
    ASSERT_EQ(here.directory.staged().size(), 2u);
    EXPECT_EQ(here.directory.staged()[1].file.name, "r00a00.clt");
    EXPECT_EQ(FileContent({here.directory.staged()[1].size, here.directory.staged()[1].digest}), content_of("new clt\n"));
    here.commit();
    EXPECT_EQ(read_file(dir / "r00a00.dat"), "new dat\n");
    EXPECT_EQ(read_file(dir / "r00a00.clt"), "new clt\n");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"r00a00.clt", "r00a00.dat"}));
}

TEST_F(RunSetDirectoryTest, ACallThatNeverCommitsLeavesNothingOfItsOwn) {
    write_file(dir / "r00a00.dat", "old dat\n");
    {
        TestDirectory here;
        here.directory.write_file("r00a00.dat", step, "new dat\n");
        here.directory.write_file("r00a01.dat", step, "new\n");
    }
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"r00a00.dat"});
    EXPECT_EQ(read_file(dir / "r00a00.dat"), "old dat\n");
}

// Retired only while its content is the one listed: same size and digest.
TEST_F(RunSetDirectoryTest, AnEarlierFileIsRetiredOnlyByItsContent) {
    const struct {
        const char* name;
        const char* now;  // nullptr: nothing there
        bool retired;
    } rows[] = {
        {"r00a00.dat", "casegen's\n", true},
        {"r00a01.dat", "casegen'S\n", false},       // the same size, one byte changed
        {"r00a02.dat", "casegen's and more\n", false},
        {"r00a03.dat", nullptr, false},
    };
    std::vector<RunSetDirectory::Earlier> earlier;
    for (const auto& row : rows) {
        if (row.now != nullptr) write_file(dir / row.name, row.now);
        earlier.push_back({row.name, content_of("casegen's\n")});
    }
    std::filesystem::create_directory(dir / "r00a04.dat");
    earlier.push_back({"r00a04.dat", content_of("casegen's\n")});
    TestDirectory here;
    here.directory.commit(earlier, {}, false);
    for (const auto& row : rows) EXPECT_EQ(std::filesystem::exists(dir / row.name), !row.retired && row.now) << row.name;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "r00a04.dat"));
    EXPECT_EQ(here.warnings, (std::vector<std::string>{"r00a01.dat changed since casegen wrote it; kept",
                                                       "r00a02.dat changed since casegen wrote it; kept"}));
}

// The operations of a file written and put in place over an existing one: a
// look at the name, the temporary file created and given the old bits,
// written and closed; then the commit: the marker created, written, closed
// and renamed, the file renamed, the marker removed. A failure at any
// leaves the old content, and no temporary file once the call is over.
struct FaultRow {
    std::int64_t k;
    const char* file;
    const char* operation;
};

class InjectedFault : public OutputFileTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(InjectedFault, IsReportedWithTheOperationAndLeavesTheOldFileOrTheNew) {
    write_file(dir / "r00a00.clt", "old\n");
    FileFaults faults = FileFaults::fail_at(GetParam().k);
    std::string failure;
    {
        TestDirectory here(&faults);
        failure = failure_of([&] {
            here.directory.write_file("r00a00.clt", "writing the collection control file of run r00a00", "new\n");
            here.commit();
        });
    }
    const std::string file = GetParam().file;
    const std::string what = file == "r00a00.clt" ? "writing the collection control file of run r00a00"
                                                  : "putting the run set in place";
    EXPECT_EQ(failure, file + ": cannot " + GetParam().operation + ": Input/output error, while " + what);
    EXPECT_EQ(faults.operations(), GetParam().k);
    // Failed before the marker stood: the old file; after: the marker stays
    // with what it lists, and the next call finishes it.
    const bool marked = GetParam().k > 9;
    EXPECT_EQ(read_file(dir / "r00a00.clt"), GetParam().k > 10 ? "new\n" : "old\n");
    {
        TestDirectory next;
        if (marked) {
            EXPECT_EQ(next.warnings,
                      std::vector<std::string>{"finished putting in place the run set of a call that was stopped while it did"});
        }
    }
    EXPECT_EQ(read_file(dir / "r00a00.clt"), marked ? "new\n" : "old\n");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"r00a00.clt"});
}

INSTANTIATE_TEST_SUITE_P(EachOperation, InjectedFault,
                         ::testing::Values(FaultRow{1, "r00a00.clt", "open"}, FaultRow{2, "r00a00.clt", "create"},
                                           FaultRow{3, "r00a00.clt", "set permissions"},
                                           FaultRow{4, "r00a00.clt", "write"}, FaultRow{5, "r00a00.clt", "close"},
                                           FaultRow{6, ".casegen-commit", "create"},
                                           FaultRow{7, ".casegen-commit", "write"},
                                           FaultRow{8, ".casegen-commit", "close"},
                                           FaultRow{9, ".casegen-commit", "rename"},
                                           FaultRow{10, "r00a00.clt", "rename"},
                                           FaultRow{11, ".casegen-commit", "remove"}),
                         [](const auto& p) {
                             std::string name = std::string(p.param.file) + "_" + p.param.operation;
                             for (char& c : name)
                                 if (c == ' ' || c == '.' || c == '-') c = '_';
                             return name;
                         });

TEST_F(RunSetDirectoryTest, FaultBeyondTheLastOperationChangesNothing) {
    FileFaults faults = FileFaults::fail_at(11);  // a new file has no permissions to take over: ten operations
    TestDirectory here(&faults);
    here.directory.write_file("r00a00.clt", step, "r00a00\n");
    here.commit();
    EXPECT_EQ(faults.operations(), 10);
    EXPECT_EQ(read_file(dir / "r00a00.clt"), "r00a00\n");
}

// A commit marker left by a killed call is finished by the next call that
// locks the directory: its renames, its retired files (by content) and its
// removals; one that cannot be read is removed with its temporaries.
TEST_F(RunSetDirectoryTest, TheNextCallFinishesAStoppedCommit) {
    write_file(dir / ".casegen-tmp-99-r00a00.dat", "new\n");
    write_file(dir / "r00a00.dat", "old\n");
    write_file(dir / "r10a00.dat", "casegen's\n");
    write_file(dir / "r20a00.dat", "the user's\n");
    write_file(dir / "run-set.json", "{}\n");
    CommitMarker marker;
    marker.renames = {{".casegen-tmp-99-r00a00.dat", "r00a00.dat"}, {".casegen-tmp-99-gone.dat", "gone.dat"}};
    marker.retired = {{"r10a00.dat", content_of("casegen's\n")}, {"r20a00.dat", content_of("casegen's\n")}};
    marker.removed = {"run-set.json"};
    write_file(dir / ".casegen-commit", commit_marker_text(marker));
    {
        TestDirectory next;
        EXPECT_EQ(next.warnings.size(), 2u);
    }
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"r00a00.dat", "r20a00.dat"}));
    EXPECT_EQ(read_file(dir / "r00a00.dat"), "new\n");

    // Cut short, or naming a path outside the directory: not trusted.
    for (const std::string& text : {commit_marker_text(marker).substr(0, 40),
                                    std::string("casegen commit 1\nremove 11:../x/r0.dat\nend\n")}) {
        write_file(dir / ".casegen-tmp-98-r20a00.dat", "new\n");
        write_file(dir / ".casegen-commit", text);
        TestDirectory next;
        EXPECT_EQ(next.warnings, std::vector<std::string>{
                                     ".casegen-commit cannot be read; removed, and the temporary files of the call "
                                     "that left it with it"});
        EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"r00a00.dat", "r20a00.dat"}));
    }
}

TEST(CommitMarker, ItsTextReadsBackAndAnyOtherIsRefused) {
    CommitMarker marker;
    marker.renames = {{".casegen-tmp-1-a b", "a b"}, {".casegen-tmp-1-x\ny", "x\ny"}};
    marker.retired = {{"r0 1.dat", {12, 0xfedcba9876543210ULL}}};
    marker.removed = {"run-set.json"};
    const std::string text = commit_marker_text(marker);
    const std::optional<CommitMarker> back = parse_commit_marker(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(commit_marker_text(*back), text);
    for (std::size_t cut = 0; cut < text.size(); ++cut)
        EXPECT_FALSE(parse_commit_marker(text.substr(0, cut)).has_value()) << cut;
    EXPECT_FALSE(parse_commit_marker(text + "x").has_value());
}

// A lock file removed or replaced while a call holds it is a lock the next
// call never meets: the call that held it puts nothing in place.
TEST_F(RunSetDirectoryTest, ALockTakenAwayStopsTheCommit) {
    TestDirectory here;
    here.directory.write_file("r00a00.dat", step, "new\n");
    std::filesystem::remove(dir / ".casegen-lock");
    TestDirectory other;  // the lock file made again: another call locks it
    EXPECT_EQ(failure_of([&] { here.commit(); }),
              "cannot put the run set in place in .: its lock file .casegen-lock was removed or replaced while this "
              "call held it, so another casegen may be writing there; nothing was put in place");
    EXPECT_FALSE(std::filesystem::exists(dir / "r00a00.dat"));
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
TEST_F(RunSetDirectoryTest, NamesTheLockedDirectoryDidNotHoldAreTheOnlyOnesNotLookedAt) {
    const Umask umask(022);
    write_file(dir / "R00A00.DAT", "the user's");
    ::chmod("R00A00.DAT", 0600);
    TestDirectory here;
    const struct {
        const char* name;
        bool may_hold;
    } rows[] = {{"R00A00.DAT", true}, {"r00a00.dat", true}, {".casegen-lock", true}, {"r00a01.dat", false},
                {"sub/r00a01.dat", true}, {"../r00a01.dat", true}, {"", true}, {".", true}};
    for (const auto& row : rows) EXPECT_EQ(here.directory.may_hold_file(row.name), row.may_hold) << row.name;

    here.directory.write_file("R00A00.DAT", step, "casegen's\n");
    here.directory.write_file("r00a01.dat", step, "first\n");
    here.commit();
    EXPECT_EQ(permissions(dir / "R00A00.DAT"), 0600u);  // looked at: its bits kept
    EXPECT_TRUE(here.directory.may_hold_file("r00a01.dat"));
    ::chmod("r00a01.dat", 0640);
    here.directory.write_file("r00a01.dat", step, "second\n");
    here.commit();
    EXPECT_EQ(permissions(dir / "r00a01.dat"), 0640u);
    EXPECT_FALSE(here.directory.may_hold_file("r00a02.dat"));
}

}  // namespace
}  // namespace casegen
