// What stands at an output name, and the limits a run meets, seen as a user
// sees them: the built program run in a scratch directory. Obstacles that are
// no regular file end the program with status 1 and one diagnostic line and
// stay as they were; links and hard-linked copies are replaced, never written
// through; a file size limit, a full disk or a lack of memory is an ordinary
// failure. In every case each name holds a complete file, and no temporary
// file is left behind.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"
#include "files/output_file.hpp"
#include "files/temporary_files.hpp"

namespace casegen::testing {
namespace {

std::filesystem::path golden_a() { return source_path("tests/e2e/golden/study-a"); }

mode_t permissions(const std::filesystem::path& file) {
    struct stat st {};
    EXPECT_EQ(::lstat(file.c_str(), &st), 0) << file;
    return st.st_mode & 07777;
}

void expect_no_temporary_file(const std::filesystem::path& dir) {
    for (const std::string& name : list_dir(dir)) EXPECT_FALSE(is_temporary_name(name)) << name;
}

// The run set of study A with every file longer than the new one.
std::string old_content(const std::string& name) { return "old " + name + "\n" + std::string(9000, 'o') + "\n"; }
void place_old_run_set(const std::filesystem::path& dir) {
    for (const std::string& name : list_dir(golden_a())) write_file(dir / name, old_content(name));
}

void expect_golden(const std::filesystem::path& dir) {
    EXPECT_EQ(list_dir(dir), list_dir(golden_a()));
    for (const std::string& name : list_dir(golden_a()))
        EXPECT_EQ(read_file(dir / name), read_file(golden_a() / name)) << name;
}

// --- Names that are no regular file -----------------------------------------

enum class Obstacle { directory, fifo, device, socket };

struct ObstacleCase {
    const char* label;
    const char* name;
    Obstacle obstacle;
    const char* diagnostic;  // the whole line, without its newline
};

void PrintTo(const ObstacleCase& c, std::ostream* os) { *os << c.label; }

// Places the obstacle; false when this system does not allow it.
bool place(const std::filesystem::path& at, Obstacle obstacle) {
    switch (obstacle) {
    case Obstacle::directory: return std::filesystem::create_directory(at);
    case Obstacle::fifo: return ::mkfifo(at.c_str(), 0666) == 0;
    case Obstacle::device: return ::mknod(at.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;  // as /dev/null
    case Obstacle::socket: {
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = at.string();
        if (sock < 0 || path.size() >= sizeof address.sun_path) return false;
        path.copy(address.sun_path, path.size());
        const bool bound = ::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(sock);
        return bound;
    }
    }
    return false;
}

bool still_there(const std::filesystem::path& at, Obstacle obstacle) {
    switch (obstacle) {
    case Obstacle::directory: return std::filesystem::is_directory(at) && std::filesystem::is_empty(at);
    case Obstacle::fifo: return std::filesystem::is_fifo(at);
    case Obstacle::device: return std::filesystem::is_character_file(at);
    case Obstacle::socket: return std::filesystem::is_socket(at);
    }
    return false;
}

class NoRegularFile : public ::testing::TestWithParam<ObstacleCase> {};

// The run set is written whole or not at all: the obstacle stops the run,
// and the directory holds nothing of it.
TEST_P(NoRegularFile, EndsWithOneLineAndWritesNothing) {
    const ObstacleCase& c = GetParam();
    ScratchDir dir;
    if (!place(dir / c.name, c.obstacle)) GTEST_SKIP() << "this system does not allow the obstacle " << c.label;

    const ProgramResult result = run_program(dir.path(), study_a_deck());
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error, std::string(c.diagnostic) + "\n");
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{c.name});
    EXPECT_TRUE(still_there(dir / c.name, c.obstacle));
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, NoRegularFile,
    ::testing::Values(
        ObstacleCase{"JobListIsADirectory", "sample.qjob", Obstacle::directory,
                     "casegen: sample.qjob: cannot open: Is a directory, while writing the job list"},
        ObstacleCase{"FirstCaseInputFileIsADirectory", "r00a00.dat", Obstacle::directory,
                     "casegen: r00a00.dat: cannot open: Is a directory, while writing the case input file of run "
                     "r00a00"},
        ObstacleCase{"LaterCaseInputFileIsADirectory", "w10a00.dat", Obstacle::directory,
                     "casegen: w10a00.dat: cannot open: Is a directory, while writing the case input file of run "
                     "w10a00"},
        // A FIFO is never opened: opening one would wait for a reader, or make
        // the program its own reader.
        ObstacleCase{"JobListIsAFifo", "sample.qjob", Obstacle::fifo,
                     "casegen: sample.qjob: cannot open: not a regular file, while writing the job list"},
        ObstacleCase{"FirstCaseInputFileIsAFifo", "r00a00.dat", Obstacle::fifo,
                     "casegen: r00a00.dat: cannot open: not a regular file, while writing the case input file of "
                     "run r00a00"},
        ObstacleCase{"CollectionFileIsADevice", "r10a00.clt", Obstacle::device,
                     "casegen: r10a00.clt: cannot open: not a regular file, while writing the collection control "
                     "file of run r10a00"},
        ObstacleCase{"LastCaseInputFileIsASocket", "r20r03.dat", Obstacle::socket,
                     "casegen: r20r03.dat: cannot open: not a regular file, while writing the case input file of "
                     "run r20r03"}),
    [](const auto& p) { return std::string(p.param.label); });

// --- Links -------------------------------------------------------------------

TEST(Links, SymbolicLinksAreReplacedAndWhatTheyPointToIsNotTouched) {
    ScratchDir dir;
    ScratchDir elsewhere;
    place_old_run_set(dir.path());
    write_file(elsewhere / "target.dat", "not ours\n");
    write_file(elsewhere / "target.qjob", "not ours either\n");
    const struct {
        const char* name;
        std::filesystem::path target;
    } links[] = {{"r00a00.dat", elsewhere / "target.dat"},
                 {"sample.qjob", elsewhere / "target.qjob"},
                 {"r10a00.clt", "/dev/full"},
                 {"w20a00.dat", elsewhere / "missing" / "file"}};
    for (const auto& link : links) {
        std::filesystem::remove(dir / link.name);
        std::filesystem::create_symlink(link.target, dir / link.name);
    }

    const ProgramResult result = run_program(dir.path(), study_a_deck());
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "");
    expect_golden(dir.path());
    for (const auto& link : links) EXPECT_FALSE(std::filesystem::is_symlink(dir / link.name)) << link.name;
    EXPECT_EQ(read_file(elsewhere / "target.dat"), "not ours\n");
    EXPECT_EQ(read_file(elsewhere / "target.qjob"), "not ours either\n");
    EXPECT_EQ(list_dir(elsewhere.path()), (std::vector<std::string>{"target.dat", "target.qjob"}));
}

TEST(Links, HardLinkedCopyOfTheRunSetKeepsTheOldContent) {
    // cp -al study study.bak, then casegen in study.
    ScratchDir study;
    ScratchDir backup;
    place_old_run_set(study.path());
    for (const std::string& name : list_dir(study.path()))
        std::filesystem::create_hard_link(study / name, backup / name);

    const ProgramResult result = run_program(study.path(), study_a_deck());
    EXPECT_EQ(result.exit_status, 0);
    expect_golden(study.path());
    EXPECT_EQ(list_dir(backup.path()), list_dir(golden_a()));
    for (const std::string& name : list_dir(backup.path())) EXPECT_EQ(read_file(backup / name), old_content(name)) << name;
}

// --- Permission bits -----------------------------------------------------------

TEST(PermissionBits, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirBits) {
    ScratchDir dir;
    RunOptions options;
    options.umask = 027;
    ASSERT_EQ(run_program(dir.path(), study_a_deck(), options).exit_status, 0);
    EXPECT_EQ(permissions(dir / "r00a00.dat"), 0640u);
    EXPECT_EQ(permissions(dir / "r00a00.clt"), 0640u);
    EXPECT_EQ(permissions(dir / "sample.qjob"), 0750u) << "the job list is a script";

    ::chmod((dir / "r00a00.dat").c_str(), 0604);
    ::chmod((dir / "sample.qjob").c_str(), 0700);
    options.umask = 0;
    ASSERT_EQ(run_program(dir.path(), study_a_deck(), options).exit_status, 0);
    EXPECT_EQ(permissions(dir / "r00a00.dat"), 0604u);
    EXPECT_EQ(permissions(dir / "sample.qjob"), 0700u);
    EXPECT_EQ(permissions(dir / "r00a00.clt"), 0640u);
    expect_golden(dir.path());
}

// With umask 0222 every new file is read-only, the job list included; its
// lines must still be added, and a second run must replace the read-only
// files. Run as an ordinary user when the tests run as root, to whom
// permission bits are no obstacle.
TEST(PermissionBits, ReadOnlyFilesFromUmask0222) {
    ScratchDir dir;
    RunOptions options;
    options.umask = 0222;
    if (::geteuid() == 0) {
        options.user = 65534;  // nobody
        ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
    }
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("run " + std::to_string(round));
        const ProgramResult result = run_program(dir.path(), study_a_deck(), options);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.standard_error, "");
        expect_golden(dir.path());
        EXPECT_EQ(permissions(dir / "r00a00.dat"), 0444u);
        EXPECT_EQ(permissions(dir / "sample.qjob"), 0555u);
    }
}

// --- Limits ------------------------------------------------------------------

// ulimit -f 4: the first case input file (5628 bytes) does not fit in 4096.
TEST(Limits, FileSizeLimitIsAnOrdinaryWriteFailure) {
    ScratchDir dir;
    place_old_run_set(dir.path());
    RunOptions options;
    options.file_size_limit = 4 * 1024;
    const ProgramResult result = run_program(dir.path(), study_a_deck(), options);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error,
              "casegen: r00a00.dat: cannot write: File too large, while writing the case input file of run "
              "r00a00\n");
    EXPECT_EQ(list_dir(dir.path()), list_dir(golden_a())) << "no temporary file stays";
    for (const std::string& name : list_dir(golden_a())) EXPECT_EQ(read_file(dir / name), old_content(name)) << name;
}

// Unmounts on the way out.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::filesystem::path& at) : at_(at) {
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

TEST(Limits, FullDiskWritesNothing) {
    ScratchDir outer;
    const std::filesystem::path dir = outer / "small";
    std::filesystem::create_directory(dir);
    SmallFileSystem small(dir);
    if (!small.mounted())
        GTEST_SKIP() << "cannot mount a 64 KiB tmpfs here (needs root); the injected ENOSPC case below still runs";

    const ProgramResult result = run_program(dir, study_a_deck());
    EXPECT_EQ(result.exit_status, 1);
    const std::string tail = ": cannot write: No space left on device, while writing the ";
    EXPECT_NE(result.standard_error.find(tail), std::string::npos) << result.standard_error;
    EXPECT_TRUE(result.standard_error.starts_with("casegen: ")) << result.standard_error;
    EXPECT_EQ(result.standard_error.find('\n'), result.standard_error.size() - 1) << result.standard_error;

    // Nothing of the run set, not even a temporary file.
    EXPECT_EQ(list_dir(dir), std::vector<std::string>{});
}

TEST(Limits, InjectedFullDiskKeepsTheOldFile) {
    ScratchDir dir;
    place_old_run_set(dir.path());
    // Operation 9: the write of r00a00.dat (after the job list's open,
    // create, set permissions, write and close, and the file's open, create
    // and set permissions).
    FileFaults faults = FileFaults::fail_at(9, ENOSPC);
    const std::string diagnostic =
        run_in_process(dir.path(), study_a_deck(), *built_in_matrix(), fixed_component_flags, &faults);
    EXPECT_EQ(diagnostic,
              "r00a00.dat: cannot write: No space left on device, while writing the case input file of run r00a00");
    EXPECT_EQ(list_dir(dir.path()), list_dir(golden_a()));
    EXPECT_EQ(read_file(dir / "r00a00.dat"), old_content("r00a00.dat"));
}

// Address-space limits just below the smallest one the program runs in. At
// the lowest the C library cannot even start the program; between that and
// success the program's own allocations fail, which must end in the one line
// "casegen: out of memory" and status 1, with complete files only.
TEST(Limits, OutOfMemoryIsOneLineAndStatus1) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
#endif
    if (program_is_emulated()) GTEST_SKIP() << "the emulator itself would run under the limit";
    auto run_under = [](rlim_t limit, const std::filesystem::path& dir) {
        for (const std::string& name : list_dir(dir)) std::filesystem::remove(dir / name);
        RunOptions options;
        options.address_space_limit = limit;
        return run_program(dir, study_a_deck(), options);
    };
    ScratchDir dir;
    // The smallest limit that succeeds, to 4 KiB.
    rlim_t low = 1 << 20;
    rlim_t high = 1 << 30;
    ASSERT_EQ(run_under(high, dir.path()).exit_status, 0);
    while (high - low > 4096) {
        const rlim_t middle = low + (high - low) / 2;
        (run_under(middle, dir.path()).exit_status == 0 ? high : low) = middle;
    }
    int out_of_memory = 0;
    for (rlim_t limit = high; limit + (1 << 20) > high && limit > 4096; limit -= 4096) {
        const ProgramResult result = run_under(limit, dir.path());
        SCOPED_TRACE("limit " + std::to_string(limit) + ": status " + std::to_string(result.exit_status) + ", " +
                     result.standard_error);
        if (result.exit_status == 0) {
            EXPECT_EQ(result.standard_error, "");
        } else if (result.standard_error.starts_with("casegen: ")) {
            // The program ran and its own allocation failed.
            EXPECT_EQ(result.standard_error, "casegen: out of memory\n");
            EXPECT_EQ(result.exit_status, 1);
            ++out_of_memory;
        } else {
            // The C library could not start the program: nothing is written.
            EXPECT_TRUE(list_dir(dir.path()).empty());
        }
        expect_no_temporary_file(dir.path());
        for (const std::string& name : list_dir(dir.path())) {
            if (name != "sample.qjob") {
                EXPECT_EQ(read_file(dir / name), read_file(golden_a() / name)) << name;
            }
        }
    }
    EXPECT_GT(out_of_memory, 0) << "no limit made the program's own allocation fail";
    std::printf("[ out of memory ] smallest limit %llu KiB; %d limits below it ended in 'casegen: out of memory'\n",
                static_cast<unsigned long long>(high / 1024), out_of_memory);
}

}  // namespace
}  // namespace casegen::testing
