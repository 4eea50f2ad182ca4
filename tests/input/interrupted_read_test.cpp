// A signal that interrupts the blocking read of standard input (its handler
// installed without SA_RESTART, so read fails with EINTR) must not end or
// shorten the deck: the read is made again and every line arrives.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/text_lines.hpp"
#include "input/line_input.hpp"

namespace casegen {
namespace {

volatile sig_atomic_t signals_handled = 0;

extern "C" void count_signal(int) { signals_handled = signals_handled + 1; }

void sleep_ms(long ms) {
    timespec t{0, ms * 1000000L};
    while (::nanosleep(&t, &t) != 0) {
    }
}

TEST(InterruptedRead, StandardInputIsReadWhole) {
    const std::string deck = testing::study_a_deck();

    struct sigaction action {};
    action.sa_handler = count_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read returns EINTR
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const int saved_stdin = ::dup(STDIN_FILENO);
    ASSERT_EQ(::dup2(pipe_fds[0], STDIN_FILENO), STDIN_FILENO);
    ::close(pipe_fds[0]);

    // A child process sends the deck in pieces; before each, the reader has
    // been waiting on the empty pipe for a while and is interrupted.
    constexpr int pieces = 5;
    signals_handled = 0;
    const pid_t reader = ::getpid();
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const std::size_t size = deck.size() / pieces + 1;
        for (int k = 0; k < pieces; ++k) {
            sleep_ms(40);
            ::kill(reader, SIGUSR1);
            sleep_ms(10);
            const std::string piece = deck.substr(static_cast<std::size_t>(k) * size, size);
            if (::write(pipe_fds[1], piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(pipe_fds[1]);

    std::vector<std::string> lines;
    const std::string failure = testing::failure_of([&] {
        LineInput input = LineInput::from_fd(STDIN_FILENO, "standard input");
        while (input.next_line()) lines.emplace_back(input.take(512));
    });
    int status = 0;
    while (::waitpid(writer, &status, 0) < 0) {
    }

    ::dup2(saved_stdin, STDIN_FILENO);
    ::close(saved_stdin);
    ::sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failure, "<no failure>");
    EXPECT_EQ(signals_handled, pieces);
    EXPECT_EQ(lines, testing::split_lines(deck));
}

}  // namespace
}  // namespace casegen
