// Two programs started together in one directory with different decks, many
// times over. The second to reach the lock must refuse at once and change
// nothing; so every round ends with one deck's complete run set and a job
// list of its 14 lines, never a mix of both decks or runs listed twice.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "files/temporary_files.hpp"

namespace casegen::testing {
namespace {

// A program started in `dir` with `deck` on standard input and standard
// error into `err`, held back until the write end of the pipe `go` is
// closed everywhere.
pid_t start_held(const std::filesystem::path& dir, const std::filesystem::path& deck,
                 const std::filesystem::path& err, const int go[2]) {
    std::vector<std::string> argv_text;
    std::istringstream emulator(CASEGEN_EMULATOR);
    for (std::string word; emulator >> word;) argv_text.push_back(word);
    argv_text.push_back(CASEGEN_EXE);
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

}  // namespace
}  // namespace casegen::testing
