// casegen: reads the setup deck from standard input and writes, in the
// current directory, every run's <run>.dat and <run>.clt and the job list
// sample.qjob. Command-line arguments are ignored.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "driver/casegen.hpp"
#include "driver/setup_deck.hpp"
#include "textrec/failure.hpp"

namespace {

// Static storage: zero before setmat, like the parameter store.
casegen::CaseMatrix matrix;
casegen::Store store;

int report(const char* message) {
    std::fprintf(stderr, "casegen: %s\n", message);
    return 1;
}

// An exception that cannot be caught (thrown through a noexcept function)
// still ends in one line and status 1, not in an abort.
[[noreturn]] void uncaught() {
    const char* what = "internal error";
    try {
        if (std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
        what = "out of memory";
    } catch (...) {
    }
    report(what);
    std::_Exit(1);
}

}  // namespace

int main() {
    // No write may end the program without a word: a pipe without a reader
    // and a file size limit ("File too large") make it fail like any other.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    std::set_terminate(uncaught);
    if (::isatty(STDIN_FILENO) == 1)
        std::fputs("casegen: reading the setup deck from standard input\n", stderr);
    try {
        casegen::setmat(matrix);
        casegen::LineInput input = casegen::LineInput::from_fd(STDIN_FILENO, "standard input");
        casegen::FreeFormReader deck(input);
        casegen::run_casegen(store, matrix, deck, casegen::fixed_component_flags);
    } catch (const casegen::Failure& failure) {
        return report(failure.what());
    } catch (const std::bad_alloc&) {
        return report("out of memory");
    } catch (const std::exception& error) {
        return report(error.what());
    }
    return 0;
}
