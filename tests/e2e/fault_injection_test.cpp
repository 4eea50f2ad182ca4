// Every file operation of a whole program run made to fail in turn, and the
// program killed before each of them in turn. A failure must end the run
// with one diagnostic line that names the operation, the file and the step,
// and touch nothing after it. The run set is replaced whole or not at all:
// stopped before its commit marker stands, a run leaves every name as it was
// (a failure no temporary file either); stopped after, every name holds its
// complete old or new bytes, and the next run finishes putting the new set
// in place.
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
#include "files/file_operation.hpp"
#include "files/temporary_files.hpp"

namespace casegen::testing {
namespace {

constexpr const char* job_list = "sample.qjob";

const std::vector<std::string> built_in_runs{"r00a00", "w00a00", "r10a00", "w10a00", "r10r01", "r10r02",
                                             "r10r03", "r20a00", "w20a00", "r20r01", "r20r02", "r20r03"};

// One file operation of a whole run, and what it completes: a file put in
// place under its name, or the commit marker that makes the run set's
// replacement certain.
struct Operation {
    std::string file;
    std::string operation;
    std::string step;
    bool puts_file_in_place = false;
    bool places_marker = false;

    std::string diagnostic() const {
        return file + ": cannot " + operation + ": Input/output error, while " + step;
    }
};

constexpr const char* putting_in_place = "putting the run set in place";

// The operations of a run over the built-in matrix, in order: every file
// written, then the commit. Over an earlier run set every file replaced
// takes over the old permission bits.
std::vector<Operation> run_operations(bool over_earlier_set) {
    std::vector<Operation> ops;
    std::vector<Operation> renames;
    auto write = [&](const std::string& file, const std::string& step) {
        ops.push_back({file, "open", step});
        ops.push_back({file, "create", step});
        if (over_earlier_set) ops.push_back({file, "set permissions", step});
        ops.push_back({file, "write", step});
        ops.push_back({file, "close", step});
        renames.push_back({file, "rename", step, true});
    };
    write(job_list, "writing the job list");
    for (const std::string& run : built_in_runs) {
        write(run + ".dat", "writing the case input file of run " + run);
        write(run + ".clt", "writing the collection control file of run " + run);
    }
    ops.push_back({".", "sync", putting_in_place});
    for (const char* operation : {"create", "write", "close"}) ops.push_back({".casegen-commit", operation, putting_in_place});
    ops.push_back({".casegen-commit", "rename", putting_in_place, false, true});
    ops.push_back({".", "sync", putting_in_place});
    ops.insert(ops.end(), renames.begin(), renames.end());
    ops.push_back({".", "sync", putting_in_place});
    ops.push_back({".casegen-commit", "remove", putting_in_place});
    return ops;
}

// What the directory holds once the first `done` operations have completed.
struct Expected {
    bool marked = false;              // the commit marker stands
    std::set<std::string> new_files;  // put in place
};

Expected after(const std::vector<Operation>& ops, std::size_t done) {
    Expected e;
    for (std::size_t i = 0; i < done; ++i) {
        if (ops[i].puts_file_in_place) e.new_files.insert(ops[i].file);
        if (ops[i].places_marker) e.marked = true;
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

    for (std::size_t k = 1; k <= ops.size(); ++k) {
        SCOPED_TRACE("failing operation " + std::to_string(k) + " of " + std::to_string(ops.size()));
        ScratchDir dir;
        FileFaults faults = FileFaults::fail_at(static_cast<std::int64_t>(k));
        const std::string diagnostic = run_in_process(dir.path(), deck, *matrix, fixed_component_flags, &faults);
        const std::int64_t touched = faults.operations();

        EXPECT_EQ(diagnostic, ops[k - 1].diagnostic());
        EXPECT_EQ(touched, static_cast<std::int64_t>(k)) << "file operations went on after the failure";
        // Before the marker: nothing at all. After: what was put in place,
        // each file complete, and the marker with the rest for the next run.
        const Expected e = after(ops, k - 1);
        std::set<std::string> present;
        for (const std::string& name : list_dir(dir.path()))
            if (!is_temporary_name(name)) present.insert(name);
        std::set<std::string> expected = e.new_files;
        if (e.marked) expected.insert(".casegen-commit");
        EXPECT_EQ(present, expected);
        if (!e.marked) {
            EXPECT_EQ(temporaries_in(dir.path()), std::vector<std::string>{});
        }
        for (const std::string& name : e.new_files) EXPECT_EQ(read_file(dir / name), read_file(reference / name)) << name;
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
            const std::string expected = e.new_files.count(name) != 0 ? read_file(reference / name) : old_content(name);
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
    int unfinished = 0;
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
            if (!e.marked) {
                EXPECT_EQ(list_dir(dir.path()), names) << "a failure leaves nothing of its own";
            }
            expect_old_or_new(dir, e, "failed");
        }
        {
            ScratchDir dir;
            populate(dir);
            const int status = killed_run(dir.path(), deck, *matrix, static_cast<std::int64_t>(k));
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
            ++kills;
            if (e.marked) ++unfinished;
            expect_old_or_new(dir, e, "killed");

            EXPECT_EQ(run_in_process(dir.path(), deck, *matrix), "");
            EXPECT_EQ(list_dir(dir.path()), names) << "the next run removes what the killed one left";
            expect_old_or_new(dir, after(ops, ops.size()), "run again");
        }
    }
    EXPECT_GT(unfinished, 0);
    std::printf("[ every step over an earlier run set ] %zu operations: each failed once, killed before once "
                "(%d kills, %d while the run set was being put in place)\n",
                ops.size(), kills, unfinished);
}

}  // namespace
}  // namespace casegen::testing
