// casegen: reads the setup deck from standard input and writes, in the
// current directory, every run's <run>.dat and <run>.clt and the job list
// sample.qjob. Command-line arguments are ignored.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <stdexcept>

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

}  // namespace

int main() {
    // A job list or run file that is a pipe without a reader must fail like
    // any write, not end the program silently.
    std::signal(SIGPIPE, SIG_IGN);
    if (::isatty(STDIN_FILENO) == 1)
        std::fputs("casegen: reading the setup deck from standard input\n", stderr);
    try {
        casegen::setmat(matrix);
        casegen::LineInput input = casegen::LineInput::from_fd(STDIN_FILENO, "standard input");
        casegen::FreeFormReader deck(input);
        casegen::run_casegen(store, matrix, deck, casegen::fixed_component_flags);
    } catch (const casegen::Failure& failure) {
        return report(failure.what());
    } catch (const std::logic_error& fault) {
        // A fault of casegen (InternalError among them), never of the input.
        std::fprintf(stderr, "casegen: internal error: %s\n", fault.what());
        return casegen::internal_error_exit_status;
    } catch (const std::exception& error) {
        return report(error.what());
    }
    return 0;
}
