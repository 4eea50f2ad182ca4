// Every file operation of a whole program run made to fail in turn, and the
// program killed before each of them in turn. A failure must end the run
// with one diagnostic line that names the operation, the file and the step,
// and touch nothing after it. Whatever stops the run, every name must hold
// either its complete old bytes or its complete new bytes, the job list
// exactly the lines of the runs completed; a failure leaves no temporary
// file, and what a kill leaves is removed by the next run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"
#include "files/file_operation.hpp"
#include "files/temporary_files.hpp"

namespace casegen::testing {
namespace {

constexpr const char* job_list = "sample.qjob";

const std::vector<std::string> built_in_runs{"r00a00", "w00a00", "r10a00", "w10a00", "r10r01", "r10r02",
                                             "r10r03", "r20a00", "w20a00", "r20r01", "r20r02", "r20r03"};

// One file operation of a whole run, and what it completes: a file put in
// place under its name, or one more line in the job list.
struct Operation {
    std::string file;
    std::string operation;
    std::string step;
    bool puts_file_in_place = false;
    bool adds_job_line = false;

    std::string diagnostic() const {
        return file + ": cannot " + operation + ": Input/output error, while " + step;
    }
};

// The operations of a run over the built-in matrix, in order. Over an
// earlier run set every file replaced takes over the old permission bits.
std::vector<Operation> run_operations(bool over_earlier_set) {
    std::vector<Operation> ops;
    auto replace = [&](const std::string& file, const std::string& step, bool keeps_open) {
        ops.push_back({file, "open", step});
        ops.push_back({file, "create", step});
        if (over_earlier_set) ops.push_back({file, "set permissions", step});
        ops.push_back({file, "write", step});
        if (!keeps_open) ops.push_back({file, "close", step});
        ops.push_back({file, "rename", step, true});
    };
    replace(job_list, "starting the job list", true);
    for (const std::string& run : built_in_runs) {
        replace(run + ".dat", "writing the case input file of run " + run, false);
        replace(run + ".clt", "writing the collection control file of run " + run, false);
        const std::string step = "adding run " + run + " to the job list";
        ops.push_back({job_list, "open", step});
        ops.push_back({job_list, "write", step, false, true});
    }
    // The job list's handle is closed last, and its close checked.
    ops.push_back({job_list, "close", "finishing the job list"});
    return ops;
}

// What the directory holds once the first `done` operations have completed.
struct Expected {
    std::set<std::string> new_files;  // put in place, the job list included once started
    std::size_t job_lines = 0;
};

Expected after(const std::vector<Operation>& ops, std::size_t done) {
    Expected e;
    for (std::size_t i = 0; i < done; ++i) {
        if (ops[i].puts_file_in_place) e.new_files.insert(ops[i].file);
        if (ops[i].puts_file_in_place && ops[i].file == job_list) e.job_lines = 2;
        if (ops[i].adds_job_line) ++e.job_lines;
    }
    return e;
}

std::vector<std::string> temporaries_in(const std::filesystem::path& dir) {
    std::vector<std::string> found;
    for (const std::string& name : list_dir(dir))
        if (is_temporary_name(name)) found.push_back(name);
    return found;
}

// A run of the driver in a child process that kills itself with SIGKILL
// just before file operation k; returns the wait status.
int killed_run(const std::filesystem::path& dir, const std::string& deck, const CaseMatrix& matrix,
               std::int64_t k) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        FileFaults faults = FileFaults::kill_at(k);
        run_in_process(dir, deck, matrix, fixed_component_flags, &faults);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return status;
}

struct Deck {
    const char* name;
    std::string (*text)();
};

void PrintTo(const Deck& d, std::ostream* os) { *os << d.name; }

class FaultInjection : public ::testing::TestWithParam<Deck> {};

TEST_P(FaultInjection, EveryFileOperationFailsCleanly) {
    const std::string deck = GetParam().text();
    auto matrix = built_in_matrix();
    ScratchDir reference;
    FileFaults counted;
    ASSERT_EQ(run_in_process(reference.path(), deck, *matrix, fixed_component_flags, &counted), "");
    const std::vector<Operation> ops = run_operations(false);
    ASSERT_EQ(counted.operations(), static_cast<std::int64_t>(ops.size()));
    const std::string reference_jobs = read_file(reference / job_list);

    for (std::size_t k = 1; k <= ops.size(); ++k) {
        SCOPED_TRACE("failing operation " + std::to_string(k) + " of " + std::to_string(ops.size()));
        ScratchDir dir;
        FileFaults faults = FileFaults::fail_at(static_cast<std::int64_t>(k));
        const std::string diagnostic = run_in_process(dir.path(), deck, *matrix, fixed_component_flags, &faults);
        const std::int64_t touched = faults.operations();

        EXPECT_EQ(diagnostic, ops[k - 1].diagnostic());
        EXPECT_EQ(touched, static_cast<std::int64_t>(k)) << "file operations went on after the failure";
        // Only what was put in place, each file complete; no temporary file.
        const Expected e = after(ops, k - 1);
        const std::vector<std::string> present = list_dir(dir.path());
        EXPECT_EQ(std::set<std::string>(present.begin(), present.end()), e.new_files);
        for (const std::string& name : e.new_files) {
            const std::string expected =
                name == job_list ? first_lines(reference_jobs, e.job_lines) : read_file(reference / name);
            EXPECT_EQ(read_file(dir / name), expected) << name;
        }
    }
    std::printf("[ fault injection %s ] %zu file operation failures injected\n", GetParam().name, ops.size());
}

INSTANTIATE_TEST_SUITE_P(ExampleDecks, FaultInjection,
                         ::testing::Values(Deck{"StudyA", study_a_deck}, Deck{"StudyB", study_b_deck}),
                         [](const auto& p) { return std::string(p.param.name); });

// Over an earlier run set whose every file differs from the new one: each
// operation fails in one directory and is preceded by a kill in another.
// Either way each name holds its complete old or complete new bytes; the
// killed run may leave one temporary file, which the next run removes while
// it writes the complete new set.
TEST(EveryStepOverAnEarlierRunSet, FailedOrKilledLeavesCompleteOldOrNewFiles) {
    const std::string deck = study_a_deck();
    auto matrix = built_in_matrix();
    ScratchDir reference;
    ASSERT_EQ(run_in_process(reference.path(), deck, *matrix), "");
    const std::string reference_jobs = read_file(reference / job_list);
    const std::vector<std::string> names = list_dir(reference.path());
    ASSERT_EQ(names.size(), 1 + 2 * built_in_runs.size());

    auto old_content = [&](const std::string& name) {
        return read_file(reference / name) + std::string(5000, 'x') + "\n";
    };
    auto populate = [&](const ScratchDir& dir) {
        for (const std::string& name : names) write_file(dir / name, old_content(name));
    };
    auto expect_old_or_new = [&](const ScratchDir& dir, const Expected& e, const char* how) {
        for (const std::string& name : names) {
            std::string expected = old_content(name);
            if (e.new_files.count(name) != 0)
                expected = name == job_list ? first_lines(reference_jobs, e.job_lines) : read_file(reference / name);
            EXPECT_EQ(read_file(dir / name), expected) << name << " after the run was " << how;
        }
    };

    const std::vector<Operation> ops = run_operations(true);
    {
        ScratchDir dir;
        populate(dir);
        FileFaults counted;
        ASSERT_EQ(run_in_process(dir.path(), deck, *matrix, fixed_component_flags, &counted), "");
        ASSERT_EQ(counted.operations(), static_cast<std::int64_t>(ops.size()));
    }

    int kills = 0;
    int leftovers = 0;
    for (std::size_t k = 1; k <= ops.size(); ++k) {
        SCOPED_TRACE("operation " + std::to_string(k) + " of " + std::to_string(ops.size()) + ": " +
                     ops[k - 1].operation + " " + ops[k - 1].file);
        const Expected e = after(ops, k - 1);
        {
            ScratchDir dir;
            populate(dir);
            FileFaults faults = FileFaults::fail_at(static_cast<std::int64_t>(k));
            const std::string diagnostic = run_in_process(dir.path(), deck, *matrix, fixed_component_flags, &faults);
            EXPECT_EQ(diagnostic, ops[k - 1].diagnostic());
            EXPECT_EQ(list_dir(dir.path()), names) << "a failure leaves no temporary file";
            expect_old_or_new(dir, e, "failed");
        }
        {
            ScratchDir dir;
            populate(dir);
            const int status = killed_run(dir.path(), deck, *matrix, static_cast<std::int64_t>(k));
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
            ++kills;
            const std::vector<std::string> temporaries = temporaries_in(dir.path());
            EXPECT_LE(temporaries.size(), 1u);
            leftovers += static_cast<int>(temporaries.size());
            EXPECT_EQ(list_dir(dir.path()).size(), names.size() + temporaries.size());
            expect_old_or_new(dir, e, "killed");

            EXPECT_EQ(run_in_process(dir.path(), deck, *matrix), "");
            EXPECT_EQ(list_dir(dir.path()), names) << "the next run removes what the killed one left";
            expect_old_or_new(dir, after(ops, ops.size()), "run again");
        }
    }
    // A kill between writing a file and renaming it leaves its temporary file.
    EXPECT_GT(leftovers, 0);
    std::printf("[ every step over an earlier run set ] %zu operations: each failed once, killed before once "
                "(%d kills, %d left a temporary file)\n",
                ops.size(), kills, leftovers);
}

}  // namespace
}  // namespace casegen::testing
