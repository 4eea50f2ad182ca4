#include "driver/command.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/call_warnings.hpp"
#include "driver/casegen.hpp"
#include "driver/check_report.hpp"
#include "driver/deck_check.hpp"
#include "driver/run_set_facts.hpp"
#include "driver/version.hpp"
#include "outdat/record_templates.hpp"
#include "plan/matrix_file.hpp"
#include "plan/sweep.hpp"
#include "plot/plan_picture.hpp"
#include "base/failure.hpp"
#include "input/input_file.hpp"
#include "base/retry.hpp"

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

// The plan picture's file: a relative name is taken from the directory the
// program starts in, like the deck's and the matrix file's, also with -C.
std::string picture_file(const Options& options) {
    const std::string& file = options.plot_file;
    if (file.empty() || options.directory.empty() || file.front() == '/') return file;
    std::string directory(256, '\0');
    while (::getcwd(directory.data(), directory.size()) == nullptr) {
        if (errno != ERANGE) fail_file(".", "open", errno, "finding the directory of the plan picture");
        directory.resize(directory.size() * 2);
    }
    directory.resize(directory.find('\0'));
    return directory + (directory.back() == '/' ? "" : "/") + file;
}

// A matrix file of a megabyte or more fills the matrix's cells densely:
// some 65,000 conditions, a megabyte of them, spread over its 25 groups.
bool fills_matrix_densely(const std::string& matrix_file) {
    struct stat file {};
    return ::stat(matrix_file.c_str(), &file) == 0 && S_ISREG(file.st_mode) && file.st_size >= (off_t{1} << 20);
}

}  // namespace

int run_command(const Options& options, FileFaults* faults) {
    switch (options.action) {
    case Action::help:
        write_standard_output(help_text(), "writing the help text");
        return 0;
    case Action::version:
        write_standard_output(version_line() + "\n", "writing the version");
        return 0;
    case Action::print_matrix: {
        if (options.sweep.given()) {
            // Printed as read: what -m reads back is the very text the sweep's matrix is read from.
            const std::string text = sweep_matrix_text(options.sweep);
            const OwnedCaseMatrix matrix(is_large_matrix_text(text));
            read_sweep_matrix(text, *matrix, records::condition);
            write_standard_output(text, "writing the case matrix");
            return 0;
        }
        const OwnedCaseMatrix matrix(false);
        setmat(*matrix);
        write_standard_output(format_matrix(*matrix), "writing the case matrix");
        return 0;
    }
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
    Options resolved = options;
    resolved.plot_file = picture_file(options);
    const std::string& picture = resolved.plot_file;

    // Zeroed, like every count of the matrix before setmat or a file fills it.
    const bool large_matrix_file = matrix_file && fills_matrix_densely(options.matrix_file);
    const std::string sweep_text = options.sweep.given() ? sweep_matrix_text(options.sweep) : std::string();
    const OwnedCaseMatrix matrix(large_matrix_file || is_large_matrix_text(sweep_text));
    std::optional<MatrixFileLines> matrix_lines;
    if (matrix_file) {
        matrix_lines.emplace(large_matrix_file ? MatrixFileSize::large : MatrixFileSize::small);
        read_matrix_file(*matrix_file, *matrix, records::condition, *matrix_lines);
    } else if (options.sweep.given()) {
        read_sweep_matrix(sweep_text, *matrix, records::condition);
    } else {
        setmat(*matrix);
    }
    if (directory) directory->enter();
    // A deck typed at a terminal must not look like a hang.
    const bool typed_deck = options.deck.empty() && ::isatty(STDIN_FILENO) == 1;
    if (typed_deck) std::fputs("casegen: reading the setup deck from standard input\n", stderr);

    // The run set record holds the deck's lines as read.
    const bool keeps_record = options.action == Action::write_run_set && keeps_run_set_record(options);
    std::optional<DeckCopy> deck_copy;
    if (keeps_record || options.json) deck_copy.emplace(deck);

    // The record's deck lines end with the deck's last line; the check reads on.
    std::string deck_lines;
    DeckCheckSteps steps;
    steps.look_after_deck = !typed_deck;
    if (keeps_record) steps.deck_read = [&] { deck_lines = deck_copy->lines_read(); };
    const DeckCheck check = check_deck(*matrix, deck, options.components, steps);
    const std::vector<std::string> warnings =
        call_warnings(check, options.matrix_file, matrix_lines ? &*matrix_lines : nullptr);

    if (options.action == Action::check) {
        if (options.json) {
            std::string json;
            const RunSetFacts facts = run_set_facts(options, deck_copy->lines_read(), check.plan, check.deck_restart);
            write_plan_record([&json](std::string_view text) { json += text; }, facts);
            write_standard_output(json, "writing the run plan");
        } else {
            write_standard_output(format_check_report(check), "writing the check report");
        }
        report_warnings(warnings, options.quiet, options.strict);
        if (!picture.empty())
            write_plan_picture(picture, check.plan,
                               picture_labels(options, check.shown[static_cast<std::size_t>(DeckValue::title)]));
        return 0;
    }
    // Said before the directory is locked and anything written.
    report_warnings(warnings, options.quiet, options.strict);
    write_planned_run_set(check.deck, check.plan, resolved, std::move(deck_lines), faults);
    return 0;
}

}  // namespace casegen
