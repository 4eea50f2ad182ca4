// Every file operation of a whole program run made to fail in turn. Each
// failure must end the run with one diagnostic line that names the
// operation, the file and the step; nothing may be touched after it; every
// file closed before it must be exactly as in a run without failures, and the
// job list must hold exactly the lines of the runs completed so far.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"
#include "textrec/output_file.hpp"

namespace casegen::testing {
namespace {

constexpr const char* job_list = "sample.qjob";

bool starts_with(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// One file as the program writes it: its name, the step a diagnostic names,
// and whether it is opened to append (the job list after its start).
struct FileStep {
    std::string name;
    std::string step;
    bool appends = false;
};

// The files of a run set over the built-in matrix, in the order they are
// written: the job list start, then per run its .dat, .clt and job line.
std::vector<FileStep> file_sequence(const std::vector<std::string>& runs) {
    std::vector<FileStep> files{{job_list, "starting the job list", false}};
    for (const std::string& run : runs) {
        files.push_back({run + ".dat", "writing the case input file of run " + run, false});
        files.push_back({run + ".clt", "writing the collection control file of run " + run, false});
        files.push_back({job_list, "adding run " + run + " to the job list", true});
    }
    return files;
}

const std::vector<std::string> built_in_runs{"r00a00", "w00a00", "r10a00", "w10a00", "r10r01", "r10r02",
                                             "r10r03", "r20a00", "w20a00", "r20r01", "r20r02", "r20r03"};

// Failed checks of the running test so far.
int failed_checks() {
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i) failed += result->GetTestPartResult(i).failed() ? 1 : 0;
    return failed;
}

struct Deck {
    const char* name;
    std::string (*text)();
};

void PrintTo(const Deck& d, std::ostream* os) { *os << d.name; }

class FaultInjection : public ::testing::TestWithParam<Deck> {
protected:
    void TearDown() override { io_faults::fail_at(0); }
};

TEST_P(FaultInjection, EveryFileOperationFailsCleanly) {
    const std::string deck = GetParam().text();
    auto matrix = built_in_matrix();

    // The reference run, counting the operations.
    ScratchDir reference;
    io_faults::fail_at(0);
    ASSERT_EQ(run_in_process(reference.path(), deck, *matrix), "");
    const std::int64_t total = io_faults::operations();
    const std::string reference_jobs = read_file(reference / job_list);
    ASSERT_EQ(list_dir(reference.path()).size(), 1 + 2 * built_in_runs.size());

    const std::vector<FileStep> files = file_sequence(built_in_runs);
    // Walks the operations in step with k: which file is being handled, the
    // last operation on it, and what was closed before it.
    std::size_t file = 0;
    std::string previous;  // "" before the open of the current file
    std::set<std::string> closed;
    std::size_t job_lines = 0;  // job list lines closed so far

    int injected = 0;
    int survived = 0;
    for (std::int64_t k = 1; k <= total; ++k) {
        SCOPED_TRACE("failing operation " + std::to_string(k) + " of " + std::to_string(total));
        ASSERT_LT(file, files.size());
        const FileStep& current = files[file];
        ScratchDir dir;
        io_faults::fail_at(k);
        const std::string diagnostic = run_in_process(dir.path(), deck, *matrix);
        ++injected;
        const std::int64_t touched = io_faults::operations();
        io_faults::fail_at(0);
        const int failures_before = failed_checks();

        EXPECT_EQ(touched, k) << "file operations went on after the failure";

        // "<file>: cannot <operation>: Input/output error, while <step>"
        const std::string head = current.name + ": cannot ";
        const std::string tail = ": Input/output error, while " + current.step;
        ASSERT_TRUE(starts_with(diagnostic, head)) << diagnostic;
        ASSERT_GT(diagnostic.size(), head.size() + tail.size()) << diagnostic;
        ASSERT_EQ(diagnostic.substr(diagnostic.size() - tail.size()), tail) << diagnostic;
        const std::string operation =
            diagnostic.substr(head.size(), diagnostic.size() - head.size() - tail.size());
        EXPECT_EQ(diagnostic.find('\n'), std::string::npos) << diagnostic;

        // The order of operations on one file: open, reads to the end when it
        // appends, the cut at the first write (only when something stands
        // behind it), writes, close.
        std::set<std::string> allowed;
        if (previous.empty()) {
            allowed = {"open"};
        } else if (previous == "open") {
            allowed = {current.appends ? "read" : "cut", "write"};
        } else if (previous == "read") {
            allowed = {"read", "cut", "write"};
        } else if (previous == "cut" || previous == "write") {
            allowed = {"write", "close"};
        }
        EXPECT_EQ(allowed.count(operation), 1u) << operation << " after '" << previous << "' on " << current.name;

        // Present: what was closed, plus the failing file unless its open failed.
        std::set<std::string> expected_present = closed;
        if (operation != "open") expected_present.insert(current.name);
        const std::vector<std::string> present = list_dir(dir.path());
        EXPECT_EQ(std::set<std::string>(present.begin(), present.end()), expected_present);

        for (const std::string& name : closed) {
            if (name == job_list) continue;
            EXPECT_EQ(read_file(dir / name), read_file(reference / name)) << name;
        }
        const std::string done_jobs = first_lines(reference_jobs, job_lines);
        if (current.name == job_list && operation != "open") {
            // The failing step's own job list: what stood before, and at most
            // the lines that this step adds.
            const std::string jobs = read_file(dir / job_list);
            const std::size_t adds = current.appends ? 1 : 2;
            EXPECT_TRUE(starts_with(jobs, done_jobs)) << jobs;
            EXPECT_TRUE(starts_with(first_lines(reference_jobs, job_lines + adds), jobs)) << jobs;
        } else if (closed.count(job_list) != 0) {
            EXPECT_EQ(read_file(dir / job_list), done_jobs);
        }
        if (current.name != job_list && operation != "open") {
            // A partly written run file is a beginning of the full one.
            const std::string partial = read_file(dir / current.name);
            EXPECT_TRUE(starts_with(read_file(reference / current.name), partial)) << current.name;
        }

        if (failed_checks() == failures_before) ++survived;

        // Advance the model past operation k.
        if (operation == "close") {
            closed.insert(current.name);
            if (current.name == job_list) job_lines += current.appends ? 1 : 2;
            ++file;
            previous.clear();
        } else {
            previous = operation;
        }
    }
    EXPECT_EQ(file, files.size()) << "the last operation must be the close of the last job line";
    EXPECT_EQ(previous, "");

    std::printf("[ fault injection %s ] %d file operation failures injected, %d handled cleanly\n",
                GetParam().name, injected, survived);
    RecordProperty("failures_injected", injected);
    RecordProperty("failures_handled", survived);
}

INSTANTIATE_TEST_SUITE_P(ExampleDecks, FaultInjection,
                         ::testing::Values(Deck{"StudyA", study_a_deck}, Deck{"StudyB", study_b_deck}),
                         [](const auto& p) { return std::string(p.param.name); });

// The same over the files of an earlier, longer run set: every existing file
// is now cut at its first write, so the cuts fail in turn too, and a file not
// yet reached when the failure comes must keep its old content untouched.
TEST(FaultInjectionOverAnEarlierRun, EveryFileOperationFailsCleanly) {
    const std::string deck = study_a_deck();
    auto matrix = built_in_matrix();
    ScratchDir reference;
    io_faults::fail_at(0);
    ASSERT_EQ(run_in_process(reference.path(), deck, *matrix), "");
    const std::string reference_jobs = read_file(reference / job_list);
    const std::vector<std::string> names = list_dir(reference.path());

    auto stale = [&](const std::string& name) { return read_file(reference / name) + std::string(5000, 'x') + "\n"; };
    auto populate = [&](const ScratchDir& dir) {
        for (const std::string& name : names) write_file(dir / name, stale(name));
    };

    std::int64_t total = 0;
    {
        ScratchDir dir;
        populate(dir);
        io_faults::fail_at(0);
        ASSERT_EQ(run_in_process(dir.path(), deck, *matrix), "");
        total = io_faults::operations();
        for (const std::string& name : names) ASSERT_EQ(read_file(dir / name), read_file(reference / name)) << name;
    }

    const std::vector<FileStep> files = file_sequence(built_in_runs);
    std::size_t file = 0;
    std::set<std::string> closed;
    std::size_t job_lines = 0;
    int cuts = 0;
    for (std::int64_t k = 1; k <= total; ++k) {
        SCOPED_TRACE("failing operation " + std::to_string(k) + " of " + std::to_string(total));
        ASSERT_LT(file, files.size());
        const FileStep& current = files[file];
        ScratchDir dir;
        populate(dir);
        io_faults::fail_at(k);
        const std::string diagnostic = run_in_process(dir.path(), deck, *matrix);
        io_faults::fail_at(0);

        const std::string head = current.name + ": cannot ";
        const std::string tail = ": Input/output error, while " + current.step;
        ASSERT_TRUE(starts_with(diagnostic, head)) << diagnostic;
        ASSERT_GT(diagnostic.size(), head.size() + tail.size()) << diagnostic;
        ASSERT_EQ(diagnostic.substr(diagnostic.size() - tail.size()), tail) << diagnostic;
        const std::string operation = diagnostic.substr(head.size(), diagnostic.size() - head.size() - tail.size());
        if (operation == "cut") ++cuts;

        for (const std::string& name : names) {
            if (name == current.name) continue;  // the failing file may be partly written
            if (name == job_list) {
                EXPECT_EQ(read_file(dir / name), closed.count(name) != 0 ? first_lines(reference_jobs, job_lines)
                                                                          : stale(name));
            } else {
                EXPECT_EQ(read_file(dir / name), closed.count(name) != 0 ? read_file(reference / name) : stale(name))
                    << name;
            }
        }
        if (operation == "close") {
            closed.insert(current.name);
            if (current.name == job_list) job_lines += current.appends ? 1 : 2;
            ++file;
        }
    }
    EXPECT_EQ(file, files.size());
    // The job list is cut once (at its start); each run file once.
    EXPECT_EQ(cuts, 1 + 2 * static_cast<int>(built_in_runs.size()));
    std::printf("[ fault injection over an earlier run ] %lld file operation failures injected\n",
                static_cast<long long>(total));
}

}  // namespace
}  // namespace casegen::testing
