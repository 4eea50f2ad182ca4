// casegen [OPTION]... [DECK]: reads the setup deck and writes every run's
// <run>.dat and <run>.clt and the job list sample.qjob; see casegen --help.
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "driver/command.hpp"
#include "driver/command_line.hpp"
#include "base/failure.hpp"

namespace {

int report(const char* message) {
    std::fprintf(stderr, "casegen: %s\n", message);
    return 1;
}

// An exception that cannot be caught (thrown through a noexcept function)
// still ends in one line, not in an abort: running out of memory is a
// failure (status 1), anything else a fault of casegen.
[[noreturn]] void uncaught() {
    try {
        if (std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
        report("out of memory");
        std::_Exit(1);
    } catch (...) {
    }
    std::fputs("casegen: internal error: an exception escaped\n", stderr);
    std::_Exit(casegen::internal_error_exit_status);
}

}  // namespace

int main(int argc, char** argv) {
    std::set_terminate(uncaught);
    // Memory freed stays with the process for the next allocation rather
    // than going back to the kernel: casegen runs for a moment, and a page
    // taken afresh costs a fault, more than the memory is worth keeping.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    // No write may end the program without a word: a pipe without a reader
    // and a file size limit ("File too large") make it fail like any other.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        const casegen::CommandLine command = casegen::parse_command_line(args);
        if (!command.error.empty()) {
            std::fprintf(stderr, "%s\n", casegen::usage_line(command.error).c_str());
            return 2;
        }
        return casegen::run_command(command.options);
    } catch (const casegen::Failure& failure) {
        return report(failure.what());
    } catch (const std::bad_alloc&) {
        return report("out of memory");
    } catch (const std::logic_error& fault) {
        // A fault of casegen (InternalError among them), never of the input.
        std::fprintf(stderr, "casegen: internal error: %s\n", fault.what());
        return casegen::internal_error_exit_status;
    } catch (const std::exception& error) {
        return report(error.what());
    }
}
