/*
 * Gathers JSON texts while the tests run and validates them in one child process at the end.
 * check_records_of_call parses a call's arguments again to tell which texts that call made, and
 * check_against_schema puts them into a queue that is a GoogleTest global environment. The queue's
 * TearDown hands them to schema_problems, which writes them as numbered files into a scratch
 * directory and runs the checker script on it.
 */
#include "support/record_schema.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "driver/command_line.hpp"
#include "support/scratch_dir.hpp"

namespace casegen::testing {

namespace {

// Debian's interpreter, where python3-jsonschema is installed.
constexpr const char* python = "/usr/bin/python3";

std::filesystem::path schema_file() { return source_path("man/casegen-run-set.schema.json"); }

// Runs `argv` with its standard output and error into `output`; returns its
// exit status.
int run_tool(const std::vector<std::string>& argv_text, const std::filesystem::path& output) {
    // execv takes pointers to modifiable characters, so they point into this copy, which must stay
    // unchanged until the child has started.
    std::vector<std::string> copy = argv_text;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        // The child leaves by _exit, so buffers and exit handlers inherited from the test program
        // are not run a second time. 127 also stands for an execv that failed.
        if (out < 0 || in < 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // A child ended by a signal gives 128 plus its number, as in a shell: signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The texts met by this test program, checked when it ends; each text once.
class SchemaCheck : public ::testing::Environment {
public:
    void add(std::string json, std::string where) {
        // The set takes a copy, leaving `json` intact for the move below. A repeated text is
        // dropped with its `where`, so a failure names the first place that met it.
        if (!seen_.insert(json).second) return;
        texts_.push_back({std::move(json), std::move(where)});
    }

    void TearDown() override {
        // A test program that met no text needs no Python interpreter.
        if (texts_.empty()) return;
        const std::string problems = schema_problems(texts_);
        EXPECT_EQ(problems, "") << "run set records or plans that do not fit " << schema_file();
    }

private:
    std::vector<MetJson> texts_;
    std::set<std::string> seen_;
};

SchemaCheck& queue() {
    // Owned by GoogleTest once added; added on the first text, before the
    // end of the program's tests that tears it down.
    static SchemaCheck* const check = [] {
        auto* environment = new SchemaCheck;
        ::testing::AddGlobalTestEnvironment(environment);
        return environment;
    }();
    return *check;
}

}  // namespace

void check_against_schema(std::string json, std::string where) { queue().add(std::move(json), std::move(where)); }

void check_records_of_call(const std::filesystem::path& dir, const std::vector<std::string>& args,
                           int exit_status, const std::string& printed, const std::filesystem::path& printed_file) {
    // A call that failed is not expected to have made a complete record or plan, so nothing is
    // queued for it.
    if (exit_status != 0) return;
    const std::vector<std::string_view> views(args.begin(), args.end());
    const CommandLine line = parse_command_line(views);
    if (!line.error.empty()) return;
    const Options& options = line.options;
    std::string call = "casegen";
    for (const std::string& a : args) call += " " + a;
    // Null when no test is running, for instance in a suite's set-up.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string where = (test != nullptr ? std::string(test->name()) : std::string("a test")) + ": ";
    if (options.action == Action::check && options.json)
        check_against_schema(printed_file.empty() ? printed : read_file(printed_file), where + "the output of " + call);
    // Only a call that keeps a record leaves one of its own.
    if (options.action == Action::write_run_set && keeps_run_set_record(options))
        check_against_schema(read_file(dir / options.directory / "run-set.json"), where + call);
}

std::string schema_problems(const std::vector<MetJson>& texts) {
    // A missing tool comes back as a problem text rather than an exception, so TearDown reports it
    // through its ordinary expectation, with the advice on what to install.
    if (::access(python, X_OK) != 0)
        return std::string(python) + " is missing: the schema check needs it with Debian's python3-jsonschema "
               "(scripts/setup-deps.sh installs both)";
    ScratchDir dir;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        // The shared number ties a text to its origin: text 0 is 0.json, and 0.where says where it
        // was met.
        write_file(dir / (std::to_string(k) + ".json"), texts[k].json);
        write_file(dir / (std::to_string(k) + ".where"), texts[k].where);
    }
    const std::filesystem::path report = dir / "report";
    const int status = run_tool({python, source_path("tests/support/check_record_schema.py").string(),
                                 schema_file().string(), dir.path().string()},
                                report);
    if (status == 0) return "";
    std::string text = read_file(report);
    if (text.find("No module named 'jsonschema'") != std::string::npos)
        return std::string(python) + " has no jsonschema module: install Debian's python3-jsonschema "
               "(scripts/setup-deps.sh does)";
    return text;
}

}  // namespace casegen::testing
