// casegen [OPTION]... [DECK]: reads the setup deck and writes every run's
// <run>.dat and <run>.clt and the job list sample.qjob; see casegen --help.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "driver/command.hpp"
#include "driver/command_line.hpp"
#include "textrec/failure.hpp"

namespace {

// Static storage: zero before setmat, like the parameter store.
casegen::CaseMatrix matrix;
casegen::Store store;

int report(const char* message) {
    std::fprintf(stderr, "casegen: %s\n", message);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const casegen::CommandLine command = casegen::parse_command_line(args);
    if (!command.error.empty()) {
        std::fprintf(stderr, "%s\n", casegen::usage_line(command.error).c_str());
        return 2;
    }
    // A job list or run file that is a pipe without a reader must fail like
    // any write, not end the program silently.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return casegen::run_command(command.options, matrix, store);
    } catch (const casegen::Failure& failure) {
        return report(failure.what());
    } catch (const std::exception& error) {
        return report(error.what());
    }
}
