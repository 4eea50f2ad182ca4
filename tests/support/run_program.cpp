/*
 * Starts casegen, or another program, in a child process with redirected streams, or calls the
 * driver directly in this process. The functions that start a program all end in run_executable,
 * which forks, applies the RunOptions in the child, waits and gathers a ProgramResult. Calls of
 * casegen itself also have their records queued for the schema check. run_in_process moves this
 * process into the directory instead and gives back the text of a Failure.
 */
#include "support/run_program.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>
#include <vector>

#include "driver/casegen.hpp"
#include "support/record_schema.hpp"
#include "support/scratch_dir.hpp"
#include "base/failure.hpp"
#include "input/free_form_reader.hpp"

namespace casegen::testing {

namespace {

ProgramResult run_executable(const std::string& program, const std::filesystem::path& dir,
                             const std::vector<std::string>& args, const std::filesystem::path& input,
                             const std::filesystem::path& output, const RunOptions& options = {}) {
    // The captured streams get a directory of their own, so they don't turn up among the files the
    // program leaves in `dir`.
    ScratchDir side;
    std::filesystem::path err = side / "stderr";
    std::filesystem::path out = output.empty() ? side / "stdout" : output;
    std::vector<std::string> argv_text;
    // The emulator's command line is split at white space into separate arguments. When it is
    // blank no word is added, and the program itself becomes argv[0].
    std::istringstream emulator(CASEGEN_EMULATOR);
    for (std::string word; emulator >> word;) argv_text.push_back(word);
    argv_text.push_back(program);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int in = ::open(input.c_str(), O_RDONLY);
        int standard_output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int standard_error = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The files are opened before the change of directory, so relative names of input and
        // output count from the caller's directory, not from `dir`.
        if (in < 0 || standard_output < 0 || standard_error < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(standard_output, 1);
        ::dup2(standard_error, 2);
        if (options.user) {
            const gid_t group = *options.user;
            // The order matters: once setuid has given up root, the process may no longer change
            // its groups. The user's number serves as the group's too, and status 126 tells a
            // failure here from the 127 of a failed start.
            if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(*options.user) != 0) ::_exit(126);
        }
        // Set after the opens above, so it affects the files the program creates but not the
        // capture files.
        if (options.umask) ::umask(*options.umask);
        auto limit = [](int resource, rlim_t value) {
            // Soft and hard limit are both lowered, so an unprivileged program cannot raise its
            // limit again. Limits outlast execv.
            const rlimit l{value, value};
            if (::setrlimit(resource, &l) != 0) ::_exit(125);
        };
        if (options.file_size_limit) limit(RLIMIT_FSIZE, *options.file_size_limit);
        if (options.address_space_limit) limit(RLIMIT_AS, *options.address_space_limit);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    ProgramResult result;
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // With an `output` file given by the caller, standard_output stays empty and the text is found
    // only in that file.
    if (output.empty()) result.standard_output = read_file(out);
    result.standard_error = read_file(err);
    // Only casegen's own arguments can be parsed as its command line, so other programs are left
    // out.
    if (program == CASEGEN_EXE) check_records_of_call(dir, args, result.exit_status, result.standard_output, output);
    return result;
}

}  // namespace

bool program_is_emulated() { return std::string(CASEGEN_EMULATOR).find_first_not_of(' ') != std::string::npos; }

ProgramResult run_program_with_args(const std::filesystem::path& dir, const std::vector<std::string>& args,
                                    const std::filesystem::path& input, const std::filesystem::path& output,
                                    const RunOptions& options) {
    return run_executable(CASEGEN_EXE, dir, args, input, output, options);
}

ProgramResult run_program_with_input_file(const std::filesystem::path& dir,
                                          const std::filesystem::path& input, const RunOptions& options) {
    return run_executable(CASEGEN_EXE, dir, {}, input, {}, options);
}

ProgramResult run_program(const std::filesystem::path& dir, const std::string& deck, const RunOptions& options) {
    // The deck lies outside `dir`, where it would count among the program's files. It is removed
    // only after the program has ended, because the call below waits for it.
    ScratchDir side;
    write_file(side / "deck", deck);
    return run_program_with_input_file(dir, side / "deck", options);
}

ProgramResult run_other_program(const std::string& program, const std::filesystem::path& dir,
                                const std::string& deck) {
    ScratchDir side;
    write_file(side / "deck", deck);
    return run_executable(program, dir, {}, side / "deck", {});
}

std::string run_in_process(const std::filesystem::path& dir, const std::string& deck,
                           const CaseMatrix& matrix, const LConst& flags, FileFaults* faults) {
    // The current directory belongs to the whole process. This object restores it on return and
    // also when an exception other than Failure passes through.
    InDirectory here(dir);
    LineInput input = LineInput::from_text(deck);
    FreeFormReader reader(input);
    try {
        Options options;
        options.components = flags;
        run_casegen(matrix, reader, options, nullptr, faults);
    } catch (const Failure& failure) {
        return failure.what();
    }
    return "";
}

std::unique_ptr<CaseMatrix> empty_matrix() { return std::make_unique<CaseMatrix>(); }

std::unique_ptr<CaseMatrix> built_in_matrix() {
    auto m = empty_matrix();
    setmat(*m);
    return m;
}

std::string study_a_deck() { return read_file(source_path("examples/study-a.deck")); }
std::string study_b_deck() { return read_file(source_path("examples/study-b.deck")); }

}  // namespace casegen::testing
