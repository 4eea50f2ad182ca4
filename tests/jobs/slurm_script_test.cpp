// The cluster submission script sample.slurm: its text for the built-in plan,
// the site's #SBATCH lines, plans without follow-ups and beyond one array,
// and what it does when bash runs it against a stand-in sbatch.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "driver/setup_deck.hpp"
#include "jobs/slurm_script.hpp"
#include "plan/run_plan.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

RunPlan built_in_plan(const LConst& flags = fixed_component_flags) {
    return plan_runs(*built_in_matrix(), flags);
}

std::string golden_script() { return read_file(source_path("tests/jobs/golden/built-in.slurm")); }

// The golden text with `extra` inserted after every "#SBATCH --job-name=" line.
std::string with_option_lines(std::string text, const std::string& extra) {
    for (std::size_t at = text.find("#SBATCH --job-name="); at != std::string::npos;
         at = text.find("#SBATCH --job-name=", at + 1)) {
        at = text.find('\n', at) + 1;
        text.insert(at, extra);
    }
    return text;
}

struct ShellResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `command` with bash in `dir`; `bin` comes first on the PATH.
ShellResult run_bash(const std::filesystem::path& dir, const std::filesystem::path& bin,
                     const std::string& command) {
    ScratchDir side;
    write_file(side / "command", command);
    const std::string line = "cd '" + dir.string() + "' && PATH='" + bin.string() + "':\"$PATH\" bash '" +
                             (side / "command").string() + "' >'" + (side / "out").string() + "' 2>'" +
                             (side / "err").string() + "' </dev/null";
    const int raw = std::system(line.c_str());
    ShellResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read_file(side / "out");
    r.err = read_file(side / "err");
    return r;
}

// A stand-in sbatch that keeps, per call n, its working directory and
// arguments (calls/n.args) and the batch script it read (calls/n.script), and
// answers job id 100 + n. STUB_FAIL_AT=n makes call n fail; STUB_REPLY
// replaces the answer. scancel and the solver log their arguments.
void install_stubs(const std::filesystem::path& bin, const std::filesystem::path& calls) {
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(calls);
    const std::string c = calls.string();
    write_file(bin / "sbatch",
               "#!/bin/bash\n"
               "n=$(( $(cat '" + c + "/count' 2>/dev/null || echo 0) + 1 ))\n"
               "echo \"$n\" >'" + c + "/count'\n"
               "printf '%s\\n' \"$PWD\" \"$@\" >'" + c + "/'$n.args\n"
               "cat >'" + c + "/'$n.script\n"
               "if [[ $n == \"${STUB_FAIL_AT:-0}\" ]]; then echo 'sbatch: error: refused' >&2; exit 1; fi\n"
               "echo \"${STUB_REPLY-$((100 + n))}\"\n");
    write_file(bin / "scancel", "#!/bin/bash\necho \"$*\" >>'" + c + "/scancel'\n");
    write_file(bin / "velkor-and-quorin.exec",
               "#!/bin/bash\necho \"$PWD $*\" >>'" + c + "/solver'\nexit \"${STUB_SOLVER_STATUS:-0}\"\n");
    for (const char* name : {"sbatch", "scancel", "velkor-and-quorin.exec"})
        std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
}

class SlurmScript : public ::testing::Test {
protected:
    std::string script() const { return read_file(runs_ / "sample.slurm"); }
    std::string call(int n, const char* what) const {
        return read_file(calls_ / (std::to_string(n) + "." + what));
    }
    int call_count() const {
        return std::filesystem::exists(calls_ / "count") ? std::stoi(read_file(calls_ / "count")) : 0;
    }

    ScratchDir dir_;
    std::filesystem::path runs_ = dir_ / "run set";  // a blank in the path, on purpose
    std::filesystem::path bin_ = dir_ / "bin";
    std::filesystem::path calls_ = dir_ / "calls";
    bool made_ = std::filesystem::create_directories(runs_);
    InDirectory here_{runs_};
};

TEST_F(SlurmScript, BuiltInPlanGivesTheGoldenScript) {
    write_slurm_script(built_in_plan(), {});
    EXPECT_EQ(script(), golden_script());
}

TEST_F(SlurmScript, ReplacesAnEarlierLongerScript) {
    write_file(runs_ / "sample.slurm", std::string(100000, 'x') + "\n");
    write_slurm_script(built_in_plan(), {});
    EXPECT_EQ(script(), golden_script());
}

TEST_F(SlurmScript, AFileThatCannotBeWrittenFailsTheStep) {
    std::filesystem::create_directory(runs_ / "sample.slurm");
    EXPECT_EQ(failure_of([] { write_slurm_script(built_in_plan(), {}); }),
              "sample.slurm: cannot open: Is a directory, while writing the cluster submission script");
}

TEST_F(SlurmScript, EachOptionBecomesAnSbatchLineOfEveryArray) {
    // Written as given, after the script's own job name so that a site's
    // --job-name wins; quotes and dollars stay inert in the quoted batch text.
    const std::vector<std::string> options = {"--partition=long", "--time=2:00:00",
                                              "--account=hull-a", "--comment=\"$HOME `id` 'x'\"",
                                              "-n 4"};
    write_slurm_script(built_in_plan(), options);
    EXPECT_EQ(script(), with_option_lines(golden_script(),
                                          "#SBATCH --partition=long\n#SBATCH --time=2:00:00\n"
                                          "#SBATCH --account=hull-a\n"
                                          "#SBATCH --comment=\"$HOME `id` 'x'\"\n#SBATCH -n 4\n"));
}

TEST_F(SlurmScript, PlanWithoutFollowUpsHasOnlyTheBaseArray) {
    LConst flags = fixed_component_flags;
    flags.lkeel = flags.lfrud = flags.lrudr = false;
    write_slurm_script(built_in_plan(flags), {});
    const std::string golden = golden_script();
    const std::string last_base_line = "r00a00 to r20r03\"\n";
    EXPECT_EQ(script(), golden.substr(0, golden.find(last_base_line) + last_base_line.size()));
}

TEST_F(SlurmScript, RefusesTextThatCouldBreakOutOfItsLine) {
    const struct {
        std::string run;
        std::string option;
        const char* failure;
    } rows[] = {
        {"r00a00", "--time=1\n#!/bin/sh",
         "sample.slurm: sbatch option \"--time=1\\x0a#!/bin/sh\" holds a control character, while "
         "writing the cluster submission script"},
        {"r00a00", "-p\tlong",
         "sample.slurm: sbatch option \"-p\\x09long\" holds a control character, while writing the "
         "cluster submission script"},
        {"r00a00", "x\x7f",
         "sample.slurm: sbatch option \"x\\x7f\" holds a control character, while writing the "
         "cluster submission script"},
        {"r0'a00", "", "sample.slurm: run name \"r0'a00\" is not made of letters and digits, while "
                       "writing the cluster submission script"},
        {"r0 a00", "", "sample.slurm: run name \"r0 a00\" is not made of letters and digits, while "
                       "writing the cluster submission script"},
        {"r**a00", "", "sample.slurm: run name \"r**a00\" is not made of letters and digits, while "
                       "writing the cluster submission script"},
        {"", "", "sample.slurm: run name \"\" is not made of letters and digits, while writing the "
                 "cluster submission script"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.failure);
        RunPlan plan = built_in_plan();
        plan.runs[3].name = row.run;
        std::vector<std::string> options;
        if (!row.option.empty()) options.push_back(row.option);
        EXPECT_EQ(failure_of([&] { write_slurm_script(plan, options); }), row.failure);
        EXPECT_FALSE(std::filesystem::exists(runs_ / "sample.slurm"));
    }
}

// One sbatch call of a script, read back from its text.
struct ArrayCall {
    std::string variable;
    std::string ids;
    std::string dependency;  // the base array's variable, or ""
    std::map<std::size_t, std::string> runs;
};

std::vector<ArrayCall> array_calls(const std::string& text) {
    static const std::regex submit(
        R"re(submit (\w+) --array=([0-9,-]+)(?: --dependency="aftercorr:\$(\w+)" --kill-on-invalid-dep=yes)? <<'BATCH')re");
    static const std::regex task(R"(    \[([0-9]+)\]='(\w+)')");
    std::vector<ArrayCall> calls;
    std::smatch m;
    for (const std::string& line : split_lines(text)) {
        if (std::regex_match(line, m, submit)) {
            calls.push_back({m[1], m[2], m[3], {}});
        } else if (std::regex_match(line, m, task)) {
            calls.back().runs[std::stoul(m[1])] = m[2];
        }
    }
    return calls;
}

TEST_F(SlurmScript, LargePlanIsSplitIntoArraysOfAtMostAThousandTasks) {
    // ku and nu, then 25 groups of 100 one-condition sets: 2501 base runs
    // and 26 follow-ups, the most a case matrix can give.
    auto m = empty_matrix();
    m->nku = 1;
    m->spdku[0] = 6.0f;
    for (std::int32_t g = 1; g <= CaseMatrix::maxgroup; ++g) {
        m->heelg[g - 1] = static_cast<float>(g);
        m->nset[g - 1] = CaseMatrix::maxset;
        for (std::int32_t s = 1; s <= CaseMatrix::maxset; ++s) m->ncond(s, g) = 1;
    }
    const RunPlan plan = plan_runs(*m, fixed_component_flags);
    ASSERT_EQ(plan.runs.size(), 2527u);
    write_slurm_script(plan, {});
    const std::vector<ArrayCall> calls = array_calls(script());

    // The submissions, in order. The first set run of group g is base run
    // 1 + 100 (g - 1): task 1 + 100 (g - 1) mod 1000 of base array
    // 1 + (100 (g - 1) + 1) / 1000.
    std::vector<std::string> layout;
    for (const ArrayCall& c : calls) layout.push_back(c.variable + " " + c.ids + " " + c.dependency);
    EXPECT_EQ(layout, (Lines{"base_1 0-999 ", "base_2 0-999 ", "base_3 0-500 ",
                             "follow_up_1 0-1,101,201,301,401,501,601,701,801,901 base_1",
                             "follow_up_2 1,101,201,301,401,501,601,701,801,901 base_2",
                             "follow_up_3 1,101,201,301,401 base_3"}));

    // Every run is one task; a follow-up has its base run's task id in an
    // array that waits for its base run's array.
    std::map<std::string, std::pair<std::string, std::size_t>> task_of;
    for (const ArrayCall& c : calls) {
        for (const auto& [id, run] : c.runs) {
            EXPECT_LE(id, 999u);
            EXPECT_TRUE(task_of.emplace(run, std::make_pair(c.variable, id)).second) << run;
        }
    }
    ASSERT_EQ(task_of.size(), plan.runs.size());
    std::map<std::string, std::string> dependency_of;
    for (const ArrayCall& c : calls) dependency_of[c.variable] = c.dependency;
    for (const PlannedRun& run : plan.runs) {
        if (!run.follow_up()) continue;
        SCOPED_TRACE(run.name);
        const auto& own = task_of.at(run.name);
        const auto& base = task_of.at(plan.runs[*run.base_run].name);
        EXPECT_EQ(own.second, base.second);
        EXPECT_EQ(dependency_of.at(own.first), base.first);
    }
    EXPECT_EQ(task_of.at("ku"), std::make_pair(std::string("base_1"), std::size_t{0}));
    EXPECT_EQ(task_of.at("r25r99"), std::make_pair(std::string("base_3"), std::size_t{500}));
    EXPECT_EQ(task_of.at("w25a00"), std::make_pair(std::string("follow_up_3"), std::size_t{401}));

    // And bash takes all of it: six submissions, the last waiting for the
    // third base array.
    install_stubs(bin_, calls_);
    ShellResult r = run_bash(runs_, bin_, "bash sample.slurm");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(call_count(), 6);
    EXPECT_EQ(split_lines(r.out),
              (Lines{"job array 101: 1000 base runs, ku to r10r98",
                     "job array 102: 1000 base runs, r10r99 to r20r98",
                     "job array 103: 501 base runs, r20r99 to r25r99",
                     "job array 104: 11 follow-up runs, nu to w10a00, each after its base run in job array 101",
                     "job array 105: 10 follow-up runs, w11a00 to w20a00, each after its base run in job array 102",
                     "job array 106: 5 follow-up runs, w21a00 to w25a00, each after its base run in job array 103"}));
    EXPECT_NE(call(6, "args").find("--dependency=aftercorr:103\n"), std::string::npos);
}

TEST_F(SlurmScript, SecondFollowUpOfOneBaseRunGoesToAFurtherArray) {
    // No built-in plan does this; one task id cannot hold two runs.
    RunPlan plan;
    for (const char* name : {"ku", "nu", "r00a00", "w00a00", "w00b00", "r10a00"}) {
        plan.runs.emplace_back();
        plan.runs.back().name = name;
    }
    for (auto [follow_up, base] : std::initializer_list<std::pair<std::size_t, std::size_t>>{{1, 0}, {3, 2}, {4, 2}}) {
        plan.runs[follow_up].kind = RunKind::follow_up;
        plan.runs[follow_up].base_run = base;
    }
    write_slurm_script(plan, {});
    std::vector<std::string> layout;
    for (const ArrayCall& c : array_calls(script())) {
        std::string line = c.variable + " " + c.ids + " " + c.dependency + ":";
        for (const auto& [id, run] : c.runs) line += " " + std::to_string(id) + "=" + run;
        layout.push_back(line);
    }
    EXPECT_EQ(layout, (Lines{"base_1 0-2 : 0=ku 1=r00a00 2=r10a00", "follow_up_1 0-1 base_1: 0=nu 1=w00a00",
                             "follow_up_2 1 base_1: 1=w00b00"}));

    // A follow-up of a follow-up has no base run to wait for.
    plan.runs[4].base_run = 3;
    EXPECT_THROW(write_slurm_script(plan, {}), std::logic_error);
}

TEST_F(SlurmScript, SubmitsFromAnyDirectoryForTheRunSetItLivesIn) {
    write_slurm_script(built_in_plan(), std::vector<std::string>{"--partition=long"});
    install_stubs(bin_, calls_);
    // Started from elsewhere, by a relative path.
    ShellResult r = run_bash(dir_.path(), bin_, "bash 'run set/sample.slurm'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(split_lines(r.out),
              (Lines{"job array 101: 9 base runs, r00a00 to r20r03",
                     "job array 102: 3 follow-up runs, w00a00 to w20a00, each after its base run in job "
                     "array 101"}));
    const std::string set = std::filesystem::canonical(runs_).string();
    const std::string top = dir_.path().string();
    EXPECT_EQ(split_lines(call(1, "args")),
              (Lines{top, "--parsable", "--chdir=" + set, "--array=0-8"}));
    EXPECT_EQ(split_lines(call(2, "args")),
              (Lines{top, "--parsable", "--chdir=" + set, "--array=0-1,5", "--dependency=aftercorr:101",
                     "--kill-on-invalid-dep=yes"}));

    // sbatch gets each array's batch script as written; a task starts the
    // solver on its own run, and the task's exit status is the solver's.
    const std::string golden = with_option_lines(golden_script(), "#SBATCH --partition=long\n");
    for (int n : {1, 2}) {
        const std::string batch = call(n, "script");
        EXPECT_NE(golden.find("<<'BATCH'\n" + batch + "BATCH\n"), std::string::npos) << batch;
    }
    write_file(dir_ / "base.sh", call(1, "script"));
    write_file(dir_ / "follow-up.sh", call(2, "script"));
    const struct {
        const char* batch;
        const char* task;
        const char* solver_status;
        int status;
        const char* run;
    } tasks[] = {
        {"base.sh", "0", "0", 0, "r00a00"},    {"base.sh", "8", "0", 0, "r20r03"},
        {"base.sh", "1", "3", 3, "r10a00"},    {"follow-up.sh", "5", "0", 0, "w20a00"},
        {"follow-up.sh", "1", "1", 1, "w10a00"}, {"follow-up.sh", "2", "0", 1, nullptr},
        {"base.sh", "9", "0", 1, nullptr},
    };
    for (const auto& t : tasks) {
        SCOPED_TRACE(std::string(t.batch) + " task " + t.task);
        std::filesystem::remove(calls_ / "solver");
        ShellResult task = run_bash(runs_, bin_,
                                    std::string("SLURM_ARRAY_TASK_ID=") + t.task +
                                        " STUB_SOLVER_STATUS=" + t.solver_status + " bash ../" + t.batch);
        EXPECT_EQ(task.status, t.status) << task.err;
        if (t.run != nullptr) {
            EXPECT_EQ(read_file(calls_ / "solver"), set + " " + t.run + "\n");
        } else {
            EXPECT_FALSE(std::filesystem::exists(calls_ / "solver"));
            EXPECT_NE(task.err.find("no run for this array task"), std::string::npos) << task.err;
        }
    }
}

TEST_F(SlurmScript, FailedSubmissionCancelsWhatWasSubmittedAndFailsLoudly) {
    write_slurm_script(built_in_plan(), {});
    install_stubs(bin_, calls_);
    ShellResult r = run_bash(runs_, bin_, "STUB_FAIL_AT=2 bash sample.slurm");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "job array 101: 9 base runs, r00a00 to r20r03\n");
    EXPECT_EQ(split_lines(r.err),
              (Lines{"sbatch: error: refused",
                     "sample.slurm: sbatch --array=0-1,5 --dependency=aftercorr:101 --kill-on-invalid-dep=yes "
                     "failed",
                     "sample.slurm: cancelling the job arrays already submitted: 101"}));
    EXPECT_EQ(read_file(calls_ / "scancel"), "101\n");

    // The first call failing leaves nothing to cancel.
    std::filesystem::remove_all(calls_);
    install_stubs(bin_, calls_);
    r = run_bash(runs_, bin_, "STUB_FAIL_AT=1 bash sample.slurm");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(call_count(), 1);
    EXPECT_FALSE(std::filesystem::exists(calls_ / "scancel"));
}

TEST_F(SlurmScript, TakesTheJobIdOutOfSbatchAnswers) {
    write_slurm_script(built_in_plan(), {});
    const struct {
        const char* reply;
        bool accepted;
    } rows[] = {{"4711;hpc", true}, {"4711", true}, {"", false}, {"Submitted batch job 4711", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reply);
        std::filesystem::remove_all(calls_);
        install_stubs(bin_, calls_);
        ShellResult r = run_bash(runs_, bin_, std::string("STUB_REPLY='") + row.reply + "' bash sample.slurm");
        if (row.accepted) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(call(2, "args").find("--dependency=aftercorr:4711\n"), std::string::npos);
        } else {
            EXPECT_NE(r.status, 0);
            EXPECT_EQ(call_count(), 1);
            EXPECT_NE(r.err.find(std::string("gave \"") + row.reply + "\" instead of a job id"),
                      std::string::npos)
                << r.err;
            EXPECT_FALSE(std::filesystem::exists(calls_ / "scancel"));
        }
    }
}

TEST_F(SlurmScript, EmptyPlanSubmitsNothing) {
    write_slurm_script(RunPlan{}, {});
    install_stubs(bin_, calls_);
    ShellResult r = run_bash(runs_, bin_, "bash sample.slurm");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "sample.slurm: the run set has no runs; nothing submitted\n");
    EXPECT_EQ(call_count(), 0);
}

}  // namespace
}  // namespace casegen::testing
