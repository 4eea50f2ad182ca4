// Two programs started together in one directory with different decks, many
// times over. The second to reach the lock must refuse at once and change
// nothing; so every round ends with one deck's complete run set and a job
// list of its 14 lines, never a mix of both decks or runs listed twice. The
// same holds in a directory that its user can write but not read, and a
// lock file that cannot be locked stops the run before it writes anything.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "files/temporary_files.hpp"

namespace casegen::testing {
namespace {

// A program started in `dir` with `deck` on standard input, the arguments
// `args` and standard error into `err`, as `user` when given, held back
// until the write end of the pipe `go` is closed everywhere.
pid_t start_held(const std::filesystem::path& dir, const std::filesystem::path& deck,
                 const std::filesystem::path& err, const int go[2], const std::vector<std::string>& args = {},
                 std::optional<uid_t> user = std::nullopt) {
    std::vector<std::string> argv_text;
    std::istringstream emulator(CASEGEN_EMULATOR);
    for (std::string word; emulator >> word;) argv_text.push_back(word);
    argv_text.push_back(CASEGEN_EXE);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open(deck.c_str(), O_RDONLY);
        const int out = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 2);
        ::close(go[1]);
        char byte = 0;
        while (::read(go[0], &byte, 1) < 0) {
        }
        ::close(go[0]);
        if (user && (::setgroups(0, nullptr) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0)) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool matches(const std::filesystem::path& dir, const std::filesystem::path& golden) {
    if (list_dir(dir) != list_dir(golden)) return false;
    for (const std::string& name : list_dir(golden))
        if (read_file(dir / name) != read_file(golden / name)) return false;
    return true;
}

TEST(OneWriterPerDirectory, TwoProgramsStartedTogether) {
    const std::filesystem::path decks[2] = {source_path("examples/study-a.deck"), source_path("examples/study-b.deck")};
    const std::filesystem::path goldens[2] = {source_path("tests/e2e/golden/study-a"),
                                              source_path("tests/e2e/golden/study-b")};
    const std::string refusal = "casegen: another casegen is writing in this directory\n";
    ScratchDir side;
    ScratchDir dir;  // keeps the run set of the round before
    constexpr int rounds = 50;
    int refused = 0;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t pids[2];
        for (int i = 0; i < 2; ++i) pids[i] = start_held(dir.path(), decks[i], side / ("err" + std::to_string(i)), go);
        ::close(go[0]);
        ::close(go[1]);  // both start now
        int status[2];
        for (int i = 0; i < 2; ++i) status[i] = wait_for(pids[i]);

        const std::string errors[2] = {read_file(side / "err0"), read_file(side / "err1")};
        int winners = 0;
        for (int i = 0; i < 2; ++i) {
            if (status[i] == 0) {
                EXPECT_EQ(errors[i], "") << "deck " << i;
                ++winners;
            } else {
                EXPECT_EQ(status[i], 1) << "deck " << i;
                EXPECT_EQ(errors[i], refusal) << "deck " << i;
                ++refused;
            }
        }
        EXPECT_GE(winners, 1);
        // One deck's run set whole; which one depends on who ran last.
        EXPECT_TRUE(matches(dir.path(), goldens[0]) || matches(dir.path(), goldens[1]))
            << "the directory holds a mix of both decks or a cut file";
        EXPECT_EQ(read_file(dir / "sample.qjob"), read_file(goldens[0] / "sample.qjob"));  // the same 14 lines
        for (const std::string& name : list_dir(dir.path())) EXPECT_FALSE(is_temporary_name(name)) << name;
    }
    // Rounds where both ran one after the other prove nothing about the lock.
    EXPECT_GT(refused, 0) << "the two programs never overlapped";
    std::printf("[ one writer ] %d rounds, %d ended in a refusal\n", rounds, refused);
}

// The user the tests below run casegen as: nobody when the tests run as
// root (to whom permission bits are no obstacle), else the tests' own user.
std::optional<uid_t> ordinary_user() {
    if (::geteuid() == 0) return 65534;
    return std::nullopt;
}

// A directory `name` in `parent` that the ordinary user owns with `mode`;
// the parent is opened to everyone for the way in.
std::filesystem::path owned_directory(const ScratchDir& parent, const std::string& name, mode_t mode) {
    const std::filesystem::path dir = parent / name;
    std::filesystem::create_directory(dir);
    ::chmod(parent.path().c_str(), 0755);
    if (const std::optional<uid_t> user = ordinary_user()) {
        if (::chown(dir.c_str(), *user, *user) != 0) throw std::runtime_error("chown failed");
    }
    ::chmod(dir.c_str(), mode);
    return dir;
}

// A directory of mode 0333 (write and search, no read) is written into as
// cd DIR would, whether entered before the program starts or through -C.
TEST(WriteOnlyDirectory, WrittenLockedByCdAndByDashC) {
    for (const bool dash_c : {false, true}) {
        SCOPED_TRACE(dash_c ? "casegen -C wx" : "cd wx && casegen");
        ScratchDir parent;
        const std::filesystem::path wx = owned_directory(parent, "wx", 0333);
        RunOptions options;
        options.user = ordinary_user();
        const ProgramResult result =
            dash_c ? run_program_with_args(parent.path(), {"-C", "wx"}, source_path("examples/study-a.deck"), {}, options)
                   : run_program_with_args(wx, {}, source_path("examples/study-a.deck"), {}, options);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.standard_error, "");
        struct stat lock {};
        ASSERT_EQ(::lstat((wx / ".casegen-lock").c_str(), &lock), 0) << "the lock file is kept";
        EXPECT_TRUE(S_ISREG(lock.st_mode));
        EXPECT_EQ(lock.st_size, 0);
        ::chmod(wx.c_str(), 0755);  // to list it
        EXPECT_TRUE(matches(wx, source_path("tests/e2e/golden/study-a")));
    }
}

// A matrix of 202 runs, so that two programs started together overlap.
std::string long_matrix() {
    std::string m = "heel,set,speed,yaw,dkeel,drudr\n";
    for (const char* heel : {"0", "10"})
        for (int set = 1; set <= 100; ++set) m += std::string(heel) + "," + std::to_string(set) + ",5,0,0,0\n";
    return m;
}

// Where the directory cannot be read, the lock must still hold: two
// programs started together never both write, and the job list never lists
// a run twice.
TEST(OneWriterPerDirectory, TwoProgramsInAWriteOnlyDirectory) {
    ScratchDir side;
    ::chmod(side.path().c_str(), 0755);
    const std::filesystem::path matrix = side / "m.csv";
    write_file(matrix, long_matrix());
    ::chmod(matrix.c_str(), 0644);
    const std::filesystem::path deck = source_path("examples/study-a.deck");
    const std::vector<std::string> args = {"-m", matrix.string()};

    ScratchDir reference;
    ASSERT_EQ(run_program_with_args(reference.path(), args, deck).exit_status, 0);
    const std::string jobs = read_file(reference / "sample.qjob");

    ScratchDir parent;
    const std::filesystem::path wx = owned_directory(parent, "wx", 0333);
    const std::string refusal = "casegen: another casegen is writing in this directory\n";
    int refused = 0;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t pids[2];
        for (int i = 0; i < 2; ++i)
            pids[i] = start_held(wx, deck, side / ("err" + std::to_string(i)), go, args, ordinary_user());
        ::close(go[0]);
        ::close(go[1]);
        int status[2];
        for (int i = 0; i < 2; ++i) status[i] = wait_for(pids[i]);
        if (status[0] == 126 || status[1] == 126) GTEST_SKIP() << "cannot run as user nobody";
        for (int i = 0; i < 2; ++i) {
            const std::string error = read_file(side / ("err" + std::to_string(i)));
            if (status[i] == 0) {
                EXPECT_EQ(error, "");
            } else {
                EXPECT_EQ(status[i], 1);
                EXPECT_EQ(error, refusal);
                ++refused;
            }
        }
        EXPECT_EQ(read_file(wx / "sample.qjob"), jobs) << "runs listed twice or missing";
    }
    EXPECT_GT(refused, 0) << "the two programs never overlapped";
}

// What stands at .casegen-lock when it is no regular file the user can
// write: the run fails before it writes anything and leaves it as it was.
TEST(LockFile, OneThatCannotBeLockedStopsTheRun) {
    struct Case {
        const char* label;
        void (*place)(const std::filesystem::path& lock, const std::filesystem::path& elsewhere);
        const char* reason;
    };
    const Case cases[] = {
        {"symbolic link",
         [](const std::filesystem::path& lock, const std::filesystem::path& elsewhere) {
             std::filesystem::create_symlink(elsewhere, lock);
         },
         "a symbolic link, not a regular file"},
        {"directory",
         [](const std::filesystem::path& lock, const std::filesystem::path&) { std::filesystem::create_directory(lock); },
         "Is a directory"},
        {"FIFO", [](const std::filesystem::path& lock, const std::filesystem::path&) {
             ::mkfifo(lock.c_str(), 0666);
             ::chmod(lock.c_str(), 0666);
         },
         "not a regular file"},
        {"read-only file",
         [](const std::filesystem::path& lock, const std::filesystem::path&) {
             write_file(lock, "");
             ::chmod(lock.c_str(), 0444);
         },
         "Permission denied"},
    };
    for (const Case& c : cases) {
        for (const bool dash_c : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (dash_c ? " with -C out" : ""));
            ScratchDir side;
            ::chmod(side.path().c_str(), 0755);
            const std::filesystem::path elsewhere = side / "target";
            write_file(elsewhere, "kept\n");
            ScratchDir parent;
            const std::filesystem::path out = owned_directory(parent, "out", 0755);
            c.place(out / ".casegen-lock", elsewhere);
            RunOptions options;
            options.user = ordinary_user();
            const ProgramResult result =
                dash_c ? run_program_with_args(parent.path(), {"-C", "out"}, source_path("examples/study-a.deck"), {},
                                               options)
                       : run_program_with_args(out, {}, source_path("examples/study-a.deck"), {}, options);
            EXPECT_EQ(result.exit_status, 1);
            EXPECT_EQ(result.standard_error,
                      std::string("casegen: cannot lock ") + (dash_c ? "out" : ".") + ": .casegen-lock: " + c.reason +
                          "\n");
            EXPECT_EQ(list_dir(out), std::vector<std::string>{}) << "nothing written";
            EXPECT_EQ(read_file(elsewhere), "kept\n");
        }
    }
}

}  // namespace
}  // namespace casegen::testing

namespace casegen::testing {
namespace {

// A directory closed to writing is named as such, not as a lock failure:
// the lock file is only the first thing the call would have written there.
TEST(LockFailure, AnUnwritableDirectoryIsSaidToBeOne) {
    if (::geteuid() == 0 && !ordinary_user()) GTEST_SKIP() << "root writes anywhere, and there is no other user";
    for (const bool dash_c : {false, true}) {
        SCOPED_TRACE(dash_c ? "casegen -C out" : "cd out && casegen");
        ScratchDir parent;
        const std::filesystem::path out = owned_directory(parent, "out", 0555);
        RunOptions options;
        options.user = ordinary_user();
        const ProgramResult result =
            dash_c ? run_program_with_args(parent.path(), {"-C", "out"}, source_path("examples/study-a.deck"), {},
                                           options)
                   : run_program_with_args(out, {}, source_path("examples/study-a.deck"), {}, options);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.standard_error, std::string("casegen: cannot write in ") +
                                             (dash_c ? "out" : "the current directory") +
                                             ": Permission denied; run casegen in a directory you may write in, "
                                             "or name one with -C DIR\n");
        ::chmod(out.c_str(), 0755);
        EXPECT_EQ(list_dir(out), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace casegen::testing
