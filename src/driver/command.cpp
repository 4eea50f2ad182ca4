#include "driver/command.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string_view>

#include "driver/casegen.hpp"
#include "driver/check_report.hpp"
#include "driver/deck_check.hpp"
#include "jobs/slurm_script.hpp"
#include "outdat/record_templates.hpp"
#include "plan/matrix_file.hpp"
#include "textrec/failure.hpp"
#include "textrec/input_file.hpp"
#include "textrec/retry.hpp"

#ifndef CASEGEN_VERSION
#define CASEGEN_VERSION "unknown"
#endif

namespace casegen {

namespace {

void write_standard_output(std::string_view text, std::string_view step) {
    while (!text.empty()) {
        ssize_t n = retry_interrupted([&] { return ::write(STDOUT_FILENO, text.data(), text.size()); });
        if (n < 0) fail_file("standard output", "write", errno, step);
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The directory the run set goes into, opened before anything is read so
// that a missing one fails first; entered once the inputs are open. Opened
// as a path only: like cd, entering needs search permission, not read
// permission (a write-only 0333 directory is entered).
class OutputDirectory {
public:
    explicit OutputDirectory(const std::string& path) : path_(path) {
        fd_ = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) fail_file(path, "open", errno, "opening the run set's directory");
    }
    ~OutputDirectory() { ::close(fd_); }
    OutputDirectory(const OutputDirectory&) = delete;
    OutputDirectory& operator=(const OutputDirectory&) = delete;

    void enter() const {
        if (::fchdir(fd_) != 0) fail_file(path_, "enter", errno, "entering the run set's directory");
    }

private:
    std::string path_;
    int fd_ = -1;
};

LineInput open_deck(const Options& options) {
    if (!options.deck.empty()) return open_input_file(options.deck, "reading the setup deck");
    return LineInput::from_fd(STDIN_FILENO, "standard input");
}

}  // namespace

int run_command(const Options& options, CaseMatrix& matrix, Store& store) {
    switch (options.action) {
    case Action::help:
        write_standard_output(help_text(), "writing the help text");
        return 0;
    case Action::version:
        write_standard_output("casegen " CASEGEN_VERSION "\n", "writing the version");
        return 0;
    case Action::print_matrix:
        setmat(matrix);
        write_standard_output(format_matrix(matrix), "writing the case matrix");
        return 0;
    case Action::write_run_set:
    case Action::check:
        break;
    }

    // Every input and the directory are opened before anything is read.
    LineInput deck = open_deck(options);
    std::optional<LineInput> matrix_file;
    if (!options.matrix_file.empty()) matrix_file.emplace(open_input_file(options.matrix_file, "reading the case matrix"));
    std::optional<OutputDirectory> directory;
    if (!options.directory.empty()) directory.emplace(options.directory);

    if (matrix_file) {
        read_matrix_file(*matrix_file, matrix, records::condition);
    } else {
        setmat(matrix);
    }
    if (directory) directory->enter();
    // A deck typed at a terminal must not look like a hang.
    if (options.deck.empty() && ::isatty(STDIN_FILENO) == 1)
        std::fputs("casegen: reading the setup deck from standard input\n", stderr);

    if (options.action == Action::check) {
        const DeckCheck check = check_deck(store, matrix, deck, options.components);
        write_standard_output(format_check_report(check), "writing the check report");
        std::fputs(format_warnings(check).c_str(), stderr);
        return 0;
    }
    FreeFormReader reader(deck);
    // The cluster script is written under the same directory lock as the run set.
    run_casegen(
        store, matrix, reader, options.components,
        [&options](const RunPlan& plan) {
            if (options.slurm) write_slurm_script(plan, options.slurm_options);
        },
        options.directory.empty() ? std::string_view(".") : std::string_view(options.directory));
    return 0;
}

}  // namespace casegen
