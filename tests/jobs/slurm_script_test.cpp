// The cluster submission script sample.slurm: its text for the built-in plan
// and the site's settings, and what it does when bash runs it against
// stand-in sbatch, scontrol, squeue, sacct, scancel and solver: the arrays it
// submits, the tasks' logs and outcomes, --status, --unfinished and --cancel.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "driver/setup_deck.hpp"
#include "jobs/slurm_script.hpp"
#include "plan/run_plan.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "support/test_directory.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

// The script written into the current directory, locked for the call.
void write_slurm_script(const RunPlan& plan, const SlurmSettings& settings) {
    TestDirectory here;
    // The casegen:: picks the function under test, which has this helper's name but takes the
    // directory first. If it throws, the commit below is skipped and the exception reaches the
    // test, where failure_of or EXPECT_THROW looks at it.
    casegen::write_slurm_script(here.directory, plan, settings);
    here.commit();
}

// With the default flags the plan has twelve runs: nine base runs, r00a00 to r20r03, and the
// follow-ups w00a00, w10a00 and w20a00. The task ids, counts and messages expected in the tests
// below are worked out from these, so a change of the built-in matrix shows up in many of them.
RunPlan built_in_plan(const LConst& flags = fixed_component_flags) {
    return plan_runs(*built_in_matrix(), flags);
}

// The script for the built-in plan: the bash files of src/jobs/scripts/,
// then the part written for the plan and the settings.
std::string golden_script() {
    // The order of the three pieces is part of the expectation. The first two are read from the
    // sources themselves, so editing those bash files needs no new golden text; the golden file
    // holds just the part that depends on the plan and the settings.
    return read_file(source_path("src/jobs/scripts/slurm.bash")) +
           read_file(source_path("src/jobs/scripts/study.bash")) +
           read_file(source_path("tests/jobs/golden/built-in.slurm"));
}

struct ShellResult {
    // Stays -1 when bash did not exit by itself, for example when a signal ended it. No expected
    // status can match that, since exit statuses run from 0 to 255.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `command` with bash in `dir`; `bin` comes first on the PATH.
ShellResult run_bash(const std::filesystem::path& dir, const std::filesystem::path& bin,
                     const std::string& command) {
    // The command file and the captured output go into a directory of their own, because several
    // tests compare the complete listing of the run set directory.
    ScratchDir side;
    // The command is passed as a file, so it needs no quoting for the outer shell. The directory
    // travels in an environment variable and is expanded inside double quotes, so a blank, a
    // percent sign, a backslash or a trailing newline in its name arrives unchanged.
    write_file(side / "command", "cd \"$RUN_DIR\"\n" + command);
    setenv("RUN_DIR", dir.c_str(), 1);
    // The outer shell expands $PATH behind the stub directory, so the stubs hide real Slurm
    // commands while bash, cat and cksum are still found. The paths stand in single quotes and
    // therefore must not hold one themselves. Standard input is empty, so a command that reads it
    // ends at once and does not hang the test.
    const std::string line = "PATH='" + bin.string() + "':\"$PATH\" bash '" + (side / "command").string() +
                             "' >'" + (side / "out").string() + "' 2>'" + (side / "err").string() + "' </dev/null";
    const int raw = std::system(line.c_str());
    ShellResult r;
    // system() returns a wait status and not the exit status: on Linux a script ending with 3
    // gives 768, from which WEXITSTATUS takes the 3.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read_file(side / "out");
    r.err = read_file(side / "err");
    return r;
}

// Stand-ins for Slurm's commands, which keep what they were asked in
// `calls`. sbatch keeps, per call n, its working directory and arguments
// (n.args) and the batch script it read (n.script), and answers job id
// 100 + n; STUB_FAIL_AT=n makes call n fail, STUB_REPLY replaces the
// answer. scontrol answers with calls/config, or fails without it; squeue
// lists calls/queue ("<task> <state> <job name>" lines; fails with
// STUB_SQUEUE_STATUS); sacct lists calls/sacct, or fails as without
// accounting. scancel and the solver log their arguments; the solver ends
// with STUB_SOLVER_STATUS.
void install_stubs(const std::filesystem::path& bin, const std::filesystem::path& calls) {
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(calls);
    const std::string c = calls.string();
    // The counter is stored before the failure check, so a refused call counts too and leaves its
    // .args and .script. A missing counter reads as 0, which makes the first call n = 1 and its
    // job id 101. The expansion of STUB_REPLY has no colon, so a variable set to the empty string
    // gives an empty answer and not the default id. The first line of n.args is the working
    // directory; the arguments follow, one a line.
    write_file(bin / "sbatch",
               "#!/bin/bash\n"
               "n=$(( $(cat '" + c + "/count' 2>/dev/null || echo 0) + 1 ))\n"
               "echo \"$n\" >'" + c + "/count'\n"
               "printf '%s\\n' \"$PWD\" \"$@\" >'" + c + "/'$n.args\n"
               "cat >'" + c + "/'$n.script\n"
               "if [[ $n == \"${STUB_FAIL_AT:-0}\" ]]; then echo 'sbatch: error: refused' >&2; exit 1; fi\n"
               "echo \"${STUB_REPLY-$((100 + n))}\"\n");
    // Both conditions decide the exit status: other arguments fail, and so does cat when there is
    // no config file, which is how a test gets a cluster whose limits cannot be read.
    write_file(bin / "scontrol", "#!/bin/bash\n[[ $* == 'show config' ]] && cat '" + c + "/config'\n");
    // The exit status comes from STUB_SQUEUE_STATUS alone. A missing queue file is thus an empty
    // queue asked successfully, and with a failing status the lines of the queue file are still
    // printed before the failure.
    write_file(bin / "squeue", "#!/bin/bash\necho \"$*\" >>'" + c + "/squeue.args'\ncat '" + c +
                                   "/queue' 2>/dev/null\nexit \"${STUB_SQUEUE_STATUS:-0}\"\n");
    write_file(bin / "sacct", "#!/bin/bash\necho \"$*\" >>'" + c + "/sacct.args'\n"
                              "cat '" + c + "/sacct' 2>/dev/null || { echo 'Slurm accounting storage is disabled' >&2; exit 1; }\n");
    // Appends one line a call, so the number of lines is the number of scancel calls, and a
    // missing file means there was none.
    write_file(bin / "scancel", "#!/bin/bash\necho \"$*\" >>'" + c + "/scancel'\n");
    // Its echo goes to standard output, which lets the tests see where the script sends the
    // solver's output; the call itself, with its working directory, is kept in calls/solver.
    write_file(bin / "velkor-and-quorin.exec",
               "#!/bin/bash\necho \"$PWD $*\" >>'" + c + "/solver'\necho \"solver on $1\"\n"
               "exit \"${STUB_SOLVER_STATUS:-0}\"\n");
    // write_file leaves plain text files; without the execute permission bash would not run them
    // as commands from the PATH.
    for (const char* name : {"sbatch", "scontrol", "squeue", "sacct", "scancel", "velkor-and-quorin.exec"})
        std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
}

// One sbatch call, read back from its arguments and batch script.
struct ArrayCall {
    // The ids as sbatch got them, including a throttle: "0-1,5%3".
    std::string ids;         // --array
    std::string dependency;  // --dependency, or ""
    std::string job_name;    // --job-name, without the submission's tag
    std::string submission;  // the tag, from the job name and the batch script
    // Task id to run name. The map is ordered, so layout() prints the tasks by ascending id
    // whatever order the script lists them in.
    std::map<std::size_t, std::string> runs;
    std::map<std::size_t, std::string> bases;
};

// Gives each test a run set, a stub directory and a record of calls side by side in one scratch
// directory, with the run set as the current directory. A test writes sample.slurm there, starts
// it with sample_slurm(), and reads what reached sbatch through call(), array_calls() or layout().
// The record grows over a test: one that needs call numbers and job ids to start again at 1 and
// 101 removes calls_ and installs the stubs anew.
class SlurmScript : public ::testing::Test {
protected:
    SlurmScript() { install_stubs(bin_, calls_); }

    std::string script() const { return read_file(runs_ / "sample.slurm"); }
    // Calls are numbered from 1, so call(1, "args") reads calls/1.args, and its job id is 101
    // unless STUB_REPLY says otherwise.
    std::string call(int n, const char* what) const {
        return read_file(calls_ / (std::to_string(n) + "." + what));
    }
    // The stub creates the counter at its first call, so no file means that sbatch was not called.
    // stoi stops at the newline after the number.
    int call_count() const {
        return std::filesystem::exists(calls_ / "count") ? std::stoi(read_file(calls_ / "count")) : 0;
    }
    // `env` stands before the command as shell assignments and so holds for this one run; `args`
    // is split into words by bash, so "--cancel --status" arrives as two arguments.
    ShellResult sample_slurm(const std::string& args = "", const std::string& env = "") const {
        return run_bash(runs_, bin_, env + " bash sample.slurm " + args);
    }
    // Every sbatch call so far, in order.
    std::vector<ArrayCall> array_calls() const {
        // Matches a whole table line of the batch script, four blanks included: "    [5]=r20a00"
        // gives the id 5 and the run r20a00.
        static const std::regex task(R"(    \[([0-9]+)\]=(\w+))");
        std::vector<ArrayCall> out;
        for (int n = 1; n <= call_count(); ++n) {
            ArrayCall a;
            // The arguments must be read before the batch script, because the loop over the script
            // compares its submission line with the tag taken from the job name here.
            for (const std::string& arg : split_lines(call(n, "args"))) {
                if (arg.starts_with("--array=")) a.ids = arg.substr(8);
                if (arg.starts_with("--dependency=")) a.dependency = arg.substr(13);
                if (arg.starts_with("--job-name=")) {
                    // Cut at the last dot, so the job name may hold dots and the tag may not. In
                    // "--job-name=base-runs.s1" the name starts at 11 and the dot is at 20: nine
                    // characters, "base-runs", and then the tag "s1".
                    a.job_name = arg.substr(11, arg.rfind('.') - 11);
                    a.submission = arg.substr(arg.rfind('.') + 1);
                }
            }
            std::smatch m;
            // Points at the table being read, and is null outside one. The opening line sets it
            // but does not match the pattern, so it adds no entry; a lone closing parenthesis ends
            // the table, and task lines elsewhere in the script are passed over.
            std::map<std::size_t, std::string>* table = nullptr;
            for (const std::string& line : split_lines(call(n, "script"))) {
                if (line == "runs=(") table = &a.runs;
                if (line == "bases=(") table = &a.bases;
                if (line == ")") table = nullptr;
                if (table != nullptr && std::regex_match(line, m, task)) (*table)[std::stoul(m[1])] = m[2];
                if (line.starts_with("submission=")) {
                    EXPECT_EQ(line, "submission=" + a.submission);
                }
            }
            out.push_back(a);
        }
        return out;
    }
    // "ids dependency: id=run ..." per call.
    Lines layout() const {
        // An array without a dependency keeps the blank before the colon, as in "0-8 : 0=r00a00
        // 1=r10a00", so the expected lines need it too.
        Lines out;
        for (const ArrayCall& a : array_calls()) {
            std::string line = a.ids + " " + a.dependency + ":";
            for (const auto& [id, run] : a.runs) line += " " + std::to_string(id) + "=" + run;
            out.push_back(line);
        }
        return out;
    }
    // "<size>,<cksum>" of the run's .dat, as cksum gives them.
    std::string dat_sum(const std::string& run) const {
        // cksum prints the checksum first and then the byte count, hence $2 before $1. Reading
        // from standard input keeps a file name out of its output. The last character cut off
        // below is echo's newline.
        ShellResult r = run_bash(runs_, bin_, "set -- $(cksum <" + run + ".dat); echo \"$2,$1\"");
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out.substr(0, r.out.size() - 1);
    }
    // The outcome a task leaves for `run` (whose .dat must exist), of
    // submission "s1"; `base` is the base result a follow-up continued from.
    void record_outcome(const std::string& run, int status, const std::string& job, const std::string& base = "") const {
        // Has the field order that the task test expects from the script itself, so the two must
        // change together. The checksum is taken at this moment: a test that wants an outcome for
        // an older input must call this before it rewrites the .dat.
        write_file(runs_ / (run + ".outcome"), "exit-status=" + std::to_string(status) + " job=" + job +
                                                   " submission=s1 dat=" + dat_sum(run) + base + "\n");
    }
    // The base-* fields of a follow-up's outcome, for the base run's current
    // outcome of `job`.
    std::string based_on(const std::string& base_run, const std::string& job) const {
        // `job` need not be the base run's latest one. Naming an earlier job describes a follow-up
        // that continued from a result which has since been replaced.
        return " base-job=" + job + " base-submission=s1 base-dat=" + dat_sum(base_run);
    }
    void write_dats(const RunPlan& plan) const {
        // The run's name in the text gives each .dat a checksum of its own. For six-letter names
        // the file has 16 bytes, which lets a test change the content and keep the size.
        for (const PlannedRun& run : plan.runs) write_file(runs_ / (run.name + ".dat"), "input of " + run.name + "\n");
    }

    ScratchDir dir_;
    std::filesystem::path runs_ = dir_ / "run set";  // a blank in the path, on purpose
    std::filesystem::path bin_ = dir_ / "bin";
    std::filesystem::path calls_ = dir_ / "calls";
    // A member and not a statement in the constructor, because members are initialised in the
    // order of declaration: the run set directory has to exist before here_ below enters it, and
    // both come before the constructor's body.
    bool made_ = std::filesystem::create_directories(runs_);
    InDirectory here_{runs_};
};

TEST_F(SlurmScript, BuiltInPlanGivesTheGoldenScript) {
    write_slurm_script(built_in_plan(), {});
    EXPECT_EQ(script(), golden_script());
}

TEST_F(SlurmScript, ReplacesAnEarlierLongerScript) {
    // 100001 bytes of old text. Were the file written over without being cut or replaced, the rest
    // of it would follow the new script and the comparison would fail.
    write_file(runs_ / "sample.slurm", std::string(100000, 'x') + "\n");
    write_slurm_script(built_in_plan(), {});
    EXPECT_EQ(script(), golden_script());
}

TEST_F(SlurmScript, AFileThatCannotBeWrittenFailsTheStep) {
    // A directory of that name makes opening fail for every user, whereas a file without write
    // permission would still open for root.
    std::filesystem::create_directory(runs_ / "sample.slurm");
    EXPECT_EQ(failure_of([] { write_slurm_script(built_in_plan(), {}); }),
              "sample.slurm: cannot open: Is a directory, while writing the cluster submission script");
}

TEST_F(SlurmScript, SiteOptionsReachTheirKindOfArrayAndTheThrottleEveryArray) {
    // Written as given, a kind's own after the common ones; quotes and
    // dollars stay inert in the quoted batch text. The site's last job name
    // names the jobs, each submission's tag after it.
    SlurmSettings settings;
    // Text that bash would expand or end a string at: a variable, a command in backquotes and both
    // kinds of quote. The same characters are expected in the batch script that sbatch reads, so
    // the check covers the written file and its run.
    settings.options = {"--partition=long", "--comment=\"$HOME `id` 'x'\"", "-J \"it's\""};
    settings.base_options = {"--time=12:00:00", "-n 4"};
    settings.follow_up_options = {"--time=1:00:00 --job-name=after"};
    settings.max_running = 3;
    write_slurm_script(built_in_plan(), settings);
    const std::string common = "#SBATCH --partition=long\n#SBATCH --comment=\"$HOME `id` 'x'\"\n#SBATCH -J \"it's\"\n";
    std::string expected = golden_script();
    // Replaces the first occurrence alone. The longer patterns below therefore take in text after
    // the heredoc, "follow_up" or "study_main", to tell the head of the base arrays from that of
    // the follow-up arrays, which read alike until then.
    const auto replace = [&](const std::string& from, const std::string& to) {
        ASSERT_NE(expected.find(from), std::string::npos) << from;
        expected.replace(expected.find(from), from.size(), to);
    };
    // The common options name the job it's and the base options name none, so that name stays for
    // the base runs. In single quotes the apostrophe is written by closing the string, adding an
    // escaped quote and opening it again. The follow-up options come last and give "after", which
    // wins there.
    replace("base_job_name='base-runs'\n", "base_job_name='it'\\''s'\n");
    replace("follow_up_job_name='follow-ups'\n", "follow_up_job_name='after'\n");
    replace("#!/bin/bash\nHEAD\n}\nfollow_up", "#!/bin/bash\n" + common + "#SBATCH --time=12:00:00\n#SBATCH -n 4\nHEAD\n}\nfollow_up");
    replace("#!/bin/bash\nHEAD\n}\n\nstudy_main", "#!/bin/bash\n" + common + "#SBATCH --time=1:00:00 --job-name=after\nHEAD\n}\n\nstudy_main");
    // The limit is stored with its percent sign, ready to be put behind an id list: 0-8 becomes
    // 0-8%3. Without a limit the string is empty and the list stays as it is.
    replace("max_running=''", "max_running=%3");
    EXPECT_EQ(script(), expected);

    ShellResult r = sample_slurm();
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<ArrayCall> calls = array_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(call(1, "script").starts_with("#!/bin/bash\n" + common + "#SBATCH --time=12:00:00\n#SBATCH -n 4\n"
                                              "script_name=sample.slurm\nsubmission=" + calls[0].submission + "\nruns=(\n    [0]=r00a00\n"));
    EXPECT_TRUE(call(2, "script").starts_with("#!/bin/bash\n" + common + "#SBATCH --time=1:00:00 --job-name=after\n"
                                              "script_name=sample.slurm\nsubmission="));
    EXPECT_TRUE(call(1, "script").ends_with("\nslurm_task\n"));
    EXPECT_EQ(calls[0].job_name, "it's");
    EXPECT_EQ(calls[1].job_name, "after");
    EXPECT_EQ(calls[0].submission, calls[1].submission);
    EXPECT_TRUE(std::regex_match(calls[0].submission, std::regex("[0-9]{14}-[0-9]+"))) << calls[0].submission;
    // A follow-up has the task id of its base run, w20a00 the 5 of r20a00, since aftercorr lets a
    // task wait for the task of the same id in the other array. That is why the second array has
    // the ids 0-1,5 with a gap.
    EXPECT_EQ(calls[1].bases, (std::map<std::size_t, std::string>{{0, "r00a00"}, {1, "r10a00"}, {5, "r20a00"}}));
    EXPECT_EQ(layout(), (Lines{"0-8%3 : 0=r00a00 1=r10a00 2=r10r01 3=r10r02 4=r10r03 5=r20a00 6=r20r01 7=r20r02 8=r20r03",
                               "0-1,5%3 aftercorr:101: 0=w00a00 1=w10a00 5=w20a00"}));
}

TEST_F(SlurmScript, ShellcheckFindsNothingInTheScriptOrTheBatchScriptsItSubmits) {
    SlurmSettings settings;
    settings.options = {"--partition=long", "--comment=\"$HOME `id` 'x'\""};
    settings.follow_up_options = {"--time=1:00:00"};
    settings.max_running = 3;
    // The batch scripts exist only once sbatch has been called, so each plan's script is run first
    // and its calls are checked along with it. The empty plan submits nothing and leaves
    // sample.slurm as the one file. The test needs shellcheck on the PATH; without it bash gives
    // status 127 and the test fails.
    for (const RunPlan& plan : {built_in_plan(), RunPlan{}}) {
        SCOPED_TRACE(plan.runs.size());
        // Resets the stub's counter, so that the scripts collected below are those of this plan
        // and not of the one before.
        std::filesystem::remove_all(calls_);
        install_stubs(bin_, calls_);
        write_slurm_script(plan, settings);
        ASSERT_EQ(sample_slurm().status, 0);
        std::string files = "sample.slurm";
        for (int n = 1; n <= call_count(); ++n) files += " '" + (calls_ / (std::to_string(n) + ".script")).string() + "'";
        ShellResult r = run_bash(runs_, bin_, "shellcheck -s bash " + files);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
    }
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
        {"", "", "sample.slurm: run name \"\" is not made of letters and digits, while writing the "
                 "cluster submission script"},
    };
    for (const auto& row : rows) {
        // The option in each of the three lists in turn.
        for (int list = 0; list < 3; ++list) {
            SCOPED_TRACE(std::string(row.failure) + " in list " + std::to_string(list));
            RunPlan plan = built_in_plan();
            // Puts the name in the middle of the plan, so a check of the first run alone would not
            // do. Rows about an option use a valid name here, which leaves the option as the
            // reason for the failure; rows about a name have no option and give the same result
            // for each of the three lists.
            plan.runs[3].name = row.run;
            SlurmSettings settings;
            if (!row.option.empty()) {
                (list == 0 ? settings.options : list == 1 ? settings.base_options : settings.follow_up_options)
                    .push_back(row.option);
            }
            EXPECT_EQ(failure_of([&] { write_slurm_script(plan, settings); }), row.failure);
            // A refusal must leave no file behind, not even a partial one that somebody could
            // submit.
            EXPECT_FALSE(std::filesystem::exists(runs_ / "sample.slurm"));
        }
    }
}

TEST_F(SlurmScript, SubmitsFromAnyDirectoryForTheRunSetItLivesIn) {
    write_slurm_script(built_in_plan(), {});
    // Started from elsewhere, by a relative path.
    ShellResult r = run_bash(dir_.path(), bin_, "bash 'run set/sample.slurm'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(split_lines(r.out),
              (Lines{"job array 101: 9 base runs, r00a00 to r20r03",
                     "job array 102: 3 follow-up runs, w00a00 to w20a00, each after its base run in job "
                     "array 101"}));
    const std::string set = std::filesystem::canonical(runs_).string();
    const std::string submission = array_calls()[0].submission;
    // The first entry is the working directory that the stub records: sbatch has to be started in
    // the run set although the script was called from its parent. The %A and %a are Slurm's
    // patterns for the array's job id and the task id, giving names such as slurm-101_0.out.
    const Lines common = {set, "--parsable", "--chdir=" + set, "--output=" + set + "/slurm-%A_%a.out",
                          "--open-mode=append"};
    Lines first = common, second = common;
    first.insert(first.end(), {"--array=0-8", "--job-name=base-runs." + submission});
    second.insert(second.end(), {"--array=0-1,5", "--job-name=follow-ups." + submission, "--dependency=aftercorr:101",
                                 "--kill-on-invalid-dep=yes"});
    // Compared as whole lists, so an additional argument or another order fails as well as a
    // missing one.
    EXPECT_EQ(split_lines(call(1, "args")), first);
    EXPECT_EQ(split_lines(call(2, "args")), second);
    // Every task submitted, for --status, --unfinished and --cancel.
    std::string listed;
    for (const char* task : {"101_0 r00a00", "101_1 r10a00", "101_2 r10r01", "101_3 r10r02", "101_4 r10r03",
                             "101_5 r20a00", "101_6 r20r01", "101_7 r20r02", "101_8 r20r03", "102_0 w00a00",
                             "102_1 w10a00", "102_5 w20a00"})
        listed += std::string(task) + " " + submission + "\n";
    EXPECT_EQ(read_file(runs_ / "sample.slurm.jobs"), listed);
    // Only the submission's own files.
    EXPECT_EQ(list_dir(runs_), (Lines{"sample.slurm", "sample.slurm.jobs"}));
}

TEST_F(SlurmScript, PercentSignsInTheDirectoryAreEscapedForSlurmAndABackslashIsRefused) {
    // sbatch expands %-patterns in the whole output path.
    for (const char* name : {"run%20set", "100%", "%A%%"}) {
        SCOPED_TRACE(name);
        // Without a new counter, call(1, "args") would still be readable but would no longer
        // belong to this directory's first submission.
        std::filesystem::remove_all(calls_);
        install_stubs(bin_, calls_);
        const std::filesystem::path dir = dir_ / name;
        std::filesystem::create_directory(dir);
        {
            InDirectory in(dir);
            write_slurm_script(built_in_plan(), {});
        }
        ShellResult r = run_bash(dir, bin_, "bash sample.slurm");
        ASSERT_EQ(r.status, 0) << r.err;
        std::string escaped = std::filesystem::canonical(dir).string();
        // Doubles each percent sign and steps over both: "100%" becomes "100%%", and "%A%%"
        // becomes "%%A%%%%". Searching on from at + 1 would find the sign just moved and never
        // end.
        for (std::size_t at = escaped.find('%'); at != std::string::npos; at = escaped.find('%', at + 2))
            escaped.insert(at, "%");
        const Lines args = split_lines(call(1, "args"));
        EXPECT_NE(std::find(args.begin(), args.end(), "--output=" + escaped + "/slurm-%A_%a.out"), args.end());
        // The working directory is expected with its percent signs as they are; the doubling is
        // for the output path, where Slurm expands patterns.
        EXPECT_NE(std::find(args.begin(), args.end(), "--chdir=" + std::filesystem::canonical(dir).string()),
                  args.end());
    }
    // A backslash makes Slurm expand nothing and drop the backslashes.
    const std::filesystem::path dir = dir_ / "a\\b";
    std::filesystem::create_directory(dir);
    {
        InDirectory in(dir);
        write_slurm_script(built_in_plan(), {});
    }
    // The loop above has submitted arrays, so the record is cleared to make the count of 0 below
    // speak for this run alone.
    std::filesystem::remove_all(calls_);
    install_stubs(bin_, calls_);
    ShellResult r = run_bash(dir, bin_, "bash sample.slurm");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sample.slurm: Slurm cannot write the tasks' output into a directory whose path holds a backslash (" +
                         std::filesystem::canonical(dir).string() + "); nothing submitted\n");
    EXPECT_EQ(call_count(), 0);
}

TEST_F(SlurmScript, RunAsABatchJobItSubmitsNothingAndSaysSo) {
    write_slurm_script(built_in_plan(), {});
    // slurmd runs a batch script as slurm_script in its spool directory.
    const std::filesystem::path spool = dir_ / "spool" / "job4711";
    std::filesystem::create_directories(spool);
    std::filesystem::copy_file(runs_ / "sample.slurm", spool / "slurm_script");
    ShellResult r = run_bash(spool, bin_, "SLURM_JOB_ID=4711 bash slurm_script");
    EXPECT_EQ(r.status, 1);
    // This message is expected on standard output, while the refusal of a backslash in the path
    // goes to standard error.
    EXPECT_EQ(r.out, "sample.slurm: this script submits the study itself and is no batch script: run as job 4711, "
                     "it submitted nothing. Run it on a login node: bash sample.slurm\n");
    EXPECT_EQ(call_count(), 0);
    EXPECT_EQ(list_dir(spool), Lines{"slurm_script"});
    // An salloc shell has a job id too, and submits.
    r = sample_slurm("", "SLURM_JOB_ID=4711");
    // Here the script runs under its own name in the run set and just the job id is set, so a job
    // id alone must not be taken for a batch job.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(call_count(), 2);
}

TEST_F(SlurmScript, TaskRunsTheSolverIntoTheRunsLogAndRecordsTheOutcome) {
    const RunPlan plan = built_in_plan();
    write_slurm_script(plan, {});
    // The tasks record size and checksum of their .dat in the outcome, so the inputs must exist
    // before the first task runs.
    write_dats(plan);
    ASSERT_EQ(sample_slurm().status, 0);
    const std::string submission = array_calls()[0].submission;
    // The batch scripts are saved beside the run set, not in it, and started from there as
    // ../base.sh, so the task has to find its files through the working directory and not through
    // its own path.
    write_file(dir_ / "base.sh", call(1, "script"));
    write_file(dir_ / "follow-up.sh", call(2, "script"));
    // The order of the rows matters. A follow-up starts only on a finished base run, so r20a00 and
    // r00a00 come before w20a00 and w00a00. The r10a00 rows fail first and succeed later, which
    // leaves an outcome with status 0 for the steps after the loop.
    const struct {
        const char* batch;
        const char* task;
        const char* solver_status;
        int status;
        const char* run;
        const char* base;
    } tasks[] = {
        {"base.sh", "0", "0", 0, "r00a00", ""}, {"base.sh", "8", "0", 0, "r20r03", ""},
        {"base.sh", "1", "3", 3, "r10a00", ""}, {"base.sh", "5", "0", 0, "r20a00", ""},
        {"follow-up.sh", "5", "0", 0, "w20a00", "r20a00"}, {"follow-up.sh", "0", "1", 1, "w00a00", "r00a00"},
        // A second attempt of r10a00 is appended to the first one's log.
        {"base.sh", "1", "0", 0, "r10a00", ""},
    };
    const std::string set = std::filesystem::canonical(runs_).string();
    const std::regex started(R"(sample\.slurm: (\w+) started as job (\w+) on node7 at [-0-9]+ [:0-9]+ [-+][0-9]{4}; )"
                             R"(Slurm's messages about this task go to slurm-(\w+)\.out)");
    const std::regex ended(R"(sample\.slurm: (\w+) ended with exit status ([0-9]+) at [-0-9]+ [:0-9]+ [-+][0-9]{4})");
    // The log lines seen so far for each run. Each attempt must keep them as they were and add
    // three lines: started, the solver's output, ended. The second attempt of r10a00 thus ends
    // with a log of six lines.
    std::map<std::string, Lines> log_of;
    for (const auto& t : tasks) {
        SCOPED_TRACE(std::string(t.batch) + " task " + t.task);
        // Removed before each task, so the comparison below also proves that the solver was
        // started exactly once.
        std::filesystem::remove(calls_ / "solver");
        const std::string job = std::string(t.batch) == "base.sh" ? "101" : "102";
        // SLURM_JOB_ID is given another value, 45 for task 5, than the array's job id. Log and
        // outcome must still name the task as 101_5, the form in which the queue and the job list
        // know it.
        ShellResult task = run_bash(runs_, bin_,
                                    std::string("SLURM_ARRAY_JOB_ID=") + job + " SLURM_ARRAY_TASK_ID=" + t.task +
                                        " SLURM_JOB_ID=4" + t.task + " SLURMD_NODENAME=node7 STUB_SOLVER_STATUS=" +
                                        t.solver_status + " bash ../" + t.batch);
        EXPECT_EQ(task.status, t.status) << task.err;
        // Everything belongs in the run's log. Slurm's own output file for the task stays free for
        // Slurm's messages, from which --status later reads a reason.
        EXPECT_EQ(task.out + task.err, "");
        EXPECT_EQ(read_file(calls_ / "solver"), set + " " + t.run + "\n");

        const std::string task_id = job + "_" + t.task;
        Lines log = split_lines(read_file(runs_ / (std::string(t.run) + ".log")));
        // An assertion that ends the test, because the lines below count back from the end of the
        // log and would reach outside a shorter one.
        ASSERT_EQ(log.size(), log_of[t.run].size() + 3);
        EXPECT_EQ(Lines(log.begin(), log.end() - 3), log_of[t.run]);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(log[log.size() - 3], m, started)) << log[log.size() - 3];
        EXPECT_EQ(m[1], t.run);
        EXPECT_EQ(m[2], task_id);
        EXPECT_EQ(m[3], task_id);
        EXPECT_EQ(log[log.size() - 2], std::string("solver on ") + t.run);
        ASSERT_TRUE(std::regex_match(log.back(), m, ended)) << log.back();
        EXPECT_EQ(m[2], t.solver_status);
        log_of[t.run] = log;

        // The outcome, for the .dat as it was when the run started and, for
        // a follow-up, the base run's result it continued from.
        std::string expected = std::string("exit-status=") + t.solver_status + " job=" + task_id +
                               " submission=" + submission + " dat=" + dat_sum(t.run);
        // Tests for a non-empty C string: base runs have "" here and get no base fields. For
        // follow-ups the base job can be written with the follow-up's own task id, since both
        // share it.
        if (*t.base != 0)
            expected += " base-job=101_" + std::string(t.task) + " base-submission=" + submission +
                        " base-dat=" + dat_sum(t.base);
        EXPECT_EQ(read_file(runs_ / (std::string(t.run) + ".outcome")), expected + "\n");
    }
    // No temporary outcome stays behind.
    for (const std::string& name : list_dir(runs_)) EXPECT_EQ(name.find(".outcome."), std::string::npos) << name;

    // A follow-up whose base run has no result for its current input does
    // not start: r10a00's input changed (same size), r20r03 never ran.
    write_file(runs_ / "r10a00.dat", "input of r10a0X\n");
    // The two ways to lack a result. For id 1 the base run r10a00 has an outcome of status 0, but
    // its .dat now has another checksum at the same 16 bytes; for id 0 the outcome of r00a00 is
    // removed altogether.
    for (const char* id : {"1", "0"}) {
        SCOPED_TRACE(id);
        std::filesystem::remove(calls_ / "solver");
        const std::string run = std::string(id) == "1" ? "w10a00" : "w00a00";
        if (std::string(id) == "0") std::filesystem::remove(runs_ / "r00a00.outcome");
        const std::filesystem::path log = runs_ / (run + ".log");
        // w10a00 has not run before and has no log yet, while w00a00 has one from its earlier
        // attempt. The refusal must create the first and append to the second.
        const std::string before = std::filesystem::exists(log) ? read_file(log) : "";
        ShellResult task = run_bash(runs_, bin_, std::string("SLURM_ARRAY_JOB_ID=102 SLURM_ARRAY_TASK_ID=") + id +
                                                     " bash ../follow-up.sh");
        EXPECT_EQ(task.status, 1);
        const std::string base = std::string(id) == "1" ? "r10a00" : "r00a00";
        const std::string line = "sample.slurm: not started: its base run " + base + " has no result for its current input\n";
        EXPECT_EQ(task.out, line);
        EXPECT_EQ(read_file(log), before + line);
        EXPECT_FALSE(std::filesystem::exists(calls_ / "solver"));
    }
    // A task without a run fails before it starts anything.
    ShellResult none = run_bash(runs_, bin_, "SLURM_ARRAY_JOB_ID=101 SLURM_ARRAY_TASK_ID=2 bash ../follow-up.sh");
    // Id 2 belongs to the base run r10r01, which has no follow-up, so the follow-up table has no
    // entry for it.
    EXPECT_NE(none.status, 0);
    EXPECT_NE(none.err.find("no run for this array task"), std::string::npos) << none.err;
    EXPECT_FALSE(std::filesystem::exists(calls_ / "solver"));
}

// ku and nu, then 25 groups of 100 one-condition sets: 2501 base runs and 26
// follow-ups, the most a case matrix can give.
RunPlan largest_plan() {
    auto m = empty_matrix();
    m->nku = 1;
    m->spdku[0] = 6.0f;
    for (std::int32_t g = 1; g <= CaseMatrix::maxgroup; ++g) {
        m->heelg[g - 1] = static_cast<float>(g);
        m->nset[g - 1] = CaseMatrix::maxset;
        // heelg and nset are plain arrays indexed from 0, while ncond(s, g) takes the set and
        // group numbers themselves, counted from 1.
        for (std::int32_t s = 1; s <= CaseMatrix::maxset; ++s) m->ncond(s, g) = 1;
    }
    return plan_runs(*m, fixed_component_flags);
}

TEST_F(SlurmScript, ArraysAreCutSoThatEveryTaskIdFitsTheCluster) {
    const RunPlan plan = largest_plan();
    ASSERT_EQ(plan.runs.size(), 2527u);
    write_slurm_script(plan, {});
    // The 2501 base runs are cut into 1000 + 1000 + 501 tasks when the limit is unknown, and into
    // 1001 + 1001 + 499 for a MaxArraySize of 1001, whose highest id is 1000. The follow-ups of
    // the first array keep their base runs' ids: 0 for nu, then 1, 101, 201 and so on, as ku takes
    // id 0 and each group the next hundred.
    const struct {
        const char* config;  // nullptr: scontrol fails
        std::size_t tasks_per_array;
        Lines head;  // the first submissions: ids and dependency
    } rows[] = {
        {nullptr, 1000, {"0-999 ", "0-999 ", "0-500 ", "0-1,101,201,301,401,501,601,701,801,901 aftercorr:101"}},
        {"ClusterName = c\nMaxArraySize            = 1001\nMaxJobCount = 9\n", 1001,
         {"0-1000 ", "0-1000 ", "0-498 ", "0-1,101,201,301,401,501,601,701,801,901 aftercorr:101"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tasks_per_array);
        std::filesystem::remove_all(calls_);
        install_stubs(bin_, calls_);
        std::filesystem::remove(runs_ / "sample.slurm.jobs");
        if (row.config != nullptr) write_file(calls_ / "config", row.config);
        ShellResult r = sample_slurm();
        ASSERT_EQ(r.status, 0) << r.err;

        const std::vector<ArrayCall> calls = array_calls();
        Lines head;
        // Reads as many calls as the row lists. The remaining follow-up arrays, one for each
        // further base array with follow-ups, are covered by the checks on every run below.
        for (std::size_t n = 0; n < row.head.size(); ++n) head.push_back(calls[n].ids + " " + calls[n].dependency);
        EXPECT_EQ(head, row.head);
        // Every run is one task with an id below the limit; a follow-up has
        // its base run's task id in an array that waits for its base run's.
        std::map<std::string, std::pair<std::size_t, std::size_t>> task_of;  // run: call, id
        for (std::size_t n = 0; n < calls.size(); ++n) {
            for (const auto& [id, run] : calls[n].runs) {
                EXPECT_LT(id, row.tasks_per_array);
                // emplace refuses a name that is already there, so a run submitted twice fails
                // here; the size check after the loop catches runs left out.
                EXPECT_TRUE(task_of.emplace(run, std::make_pair(n, id)).second) << run;
            }
        }
        ASSERT_EQ(task_of.size(), plan.runs.size());
        for (const PlannedRun& run : plan.runs) {
            if (!run.follow_up()) continue;
            const auto own = task_of.at(run.name);
            const auto base = task_of.at(plan.runs[*run.base_run].name);
            EXPECT_EQ(own.second, base.second) << run.name;
            // Calls are counted from 0 here and the stub answers 101 to the first, so base.first =
            // 2 stands for job 103.
            EXPECT_EQ(calls[own.first].dependency, "aftercorr:" + std::to_string(101 + base.first)) << run.name;
        }
    }

    // A cluster without job arrays: nothing is submitted.
    std::filesystem::remove_all(calls_);
    install_stubs(bin_, calls_);
    write_file(calls_ / "config", "MaxArraySize = 0\n");
    ShellResult r = sample_slurm();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sample.slurm: the cluster takes no job arrays (MaxArraySize = 0)\n");
    EXPECT_EQ(call_count(), 0);
}

TEST_F(SlurmScript, SecondFollowUpOfOneBaseRunGoesToAFurtherArray) {
    // No built-in plan does this; one task id cannot hold two runs.
    RunPlan plan;
    for (const char* name : {"ku", "nu", "r00a00", "w00a00", "w00b00", "r10a00"}) {
        plan.runs.emplace_back();
        plan.runs.back().name = name;
    }
    // Pairs of a follow-up and its base run as positions in the list above: nu after ku, then
    // w00a00 and w00b00 both after r00a00. In the base array r00a00 gets id 1, so both follow-ups
    // need id 1, and the second one gets an array of its own.
    for (auto [follow_up, base] : std::initializer_list<std::pair<std::size_t, std::size_t>>{{1, 0}, {3, 2}, {4, 2}}) {
        plan.runs[follow_up].kind = RunKind::follow_up;
        plan.runs[follow_up].base_run = base;
    }
    write_slurm_script(plan, {});
    ASSERT_EQ(sample_slurm().status, 0);
    EXPECT_EQ(layout(), (Lines{"0-2 : 0=ku 1=r00a00 2=r10a00", "0-1 aftercorr:101: 0=nu 1=w00a00",
                               "1 aftercorr:101: 1=w00b00"}));

    // A follow-up of a follow-up has no base run to wait for.
    plan.runs[4].base_run = 3;
    EXPECT_THROW(write_slurm_script(plan, {}), std::logic_error);
}

// The built-in run set part of the way through, by submission s1 (500_*)
// and earlier ones: r00a00 finished; w00a00 finished on an earlier result of
// r00a00; r10a00 failed; w10a00's latest task id is now another
// submission's job; r10r01 and r10r02 ran on inputs since rewritten (r10r02
// to the same size with its time set back); r10r03 finished, Slurm still
// completing it; r20a00 queued again, w20a00 having finished on its earlier
// result; r20r01 running; r20r02's latest task cancelled after an earlier one
// finished; r20r03's latest task ended at its time limit, as its Slurm output
// says. The queue also holds a task of another study.
class PartlyDone : public SlurmScript {
protected:
    // The order of the steps makes the state. The outcomes are recorded first, for the inputs as
    // they then are, and two .dat files are rewritten afterwards, so that their outcomes no longer
    // fit. The job list and the queue come from the test and not from a submission, so the sbatch
    // record starts empty.
    PartlyDone() {
        write_slurm_script(plan_, {});
        write_dats(plan_);
        record_outcome("r00a00", 0, "500_0");
        // The outcome names job 300_0 as its base, while the one of r00a00 above is from 500_0.
        // The input is the same in both, so the base job is what shows that w00a00 continued from
        // a replaced result.
        record_outcome("w00a00", 0, "400_0", based_on("r00a00", "300_0"));
        record_outcome("r10a00", 3, "500_1");
        record_outcome("r10r01", 0, "500_2");
        record_outcome("r10r02", 2, "500_3");
        record_outcome("r10r03", 0, "500_4");
        record_outcome("r20a00", 0, "400_5");
        record_outcome("w20a00", 0, "401_5", based_on("r20a00", "400_5"));
        record_outcome("r20r02", 0, "400_7");
        write_file(runs_ / "r10r01.dat", "input of r10r01, written anew\n");
        const auto time = std::filesystem::last_write_time(runs_ / "r10r02.dat");
        write_file(runs_ / "r10r02.dat", "input of r10r0X\n");
        // With the size unchanged at 16 bytes and a time older than before, neither gives the
        // change away; the checksum must.
        std::filesystem::last_write_time(runs_ / "r10r02.dat", time - std::chrono::seconds(5));
        std::string listed;
        // The latest attempt of each run listed. w00a00 and w20a00 are missing, so their state has
        // to come from their outcomes.
        for (const char* task : {"500_0 r00a00", "500_1 r10a00", "500_2 r10r01", "500_3 r10r02", "500_4 r10r03",
                                 "500_5 r20a00", "500_6 r20r01", "500_7 r20r02", "500_8 r20r03", "500_9 w10a00"})
            listed += std::string(task) + " s1\n";
        write_file(runs_ / "sample.slurm.jobs", listed);
        write_file(runs_ / "slurm-500_8.out",
                   "slurmstepd-n1: error: *** JOB 508 ON n1 CANCELLED AT 2026-01-01T10:00:00 DUE TO TIME LIMIT ***\n");
        // Two lines must not count. 500_9 has the number of w10a00's task but the tag s2, and 77_5
        // carries the tag s1 but is no task in the job list; its job name also holds a blank,
        // which a split at blanks must survive.
        write_file(calls_ / "queue", "500_5 PENDING base-runs.s1\n500_6 RUNNING base-runs.s1\n"
                                     "500_4 COMPLETING base-runs.s1\n500_7 CANCELLED base-runs.s1\n"
                                     "500_9 RUNNING base-runs.s2\n77_5 RUNNING my job.s1\n");
    }
    // Initialised before the constructor's body runs, although it is declared after it, so the
    // body can write the script and the inputs from it.
    const RunPlan plan_ = built_in_plan();
};

TEST_F(PartlyDone, StatusTellsEachRunsLatestAttemptAndSubmitsNothing) {
    ShellResult r = sample_slurm("--status");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(split_lines(r.out),
              (Lines{"r00a00 finished (job 500_0)", "w00a00 not finished (must run again: its base run r00a00 ran again)",
                     "r10a00 failed with exit status 3 (job 500_1)",
                     "w10a00 not finished (job 500_9: ended without an outcome)",
                     "r10r01 not finished (its input changed after job 500_2)",
                     "r10r02 not finished (its input changed after job 500_3)", "r10r03 finished (job 500_4)",
                     "r20a00 queued (job 500_5)", "w20a00 not finished (must run again after its base run r20a00)",
                     "r20r01 running (job 500_6)", "r20r02 not finished (job 500_7: cancelled)",
                     "r20r03 not finished (job 500_8: time limit)",
                     "12 runs: 2 finished, 1 failed, 7 not finished, 1 queued, 1 running"}));
    EXPECT_EQ(call_count(), 0);
    // One question to the queue must do for all twelve runs, which also keeps their states from
    // different moments out of one report.
    EXPECT_EQ(split_lines(read_file(calls_ / "squeue.args")).size(), 1u);

    // When the queue cannot be asked, what the outcomes tell is still told.
    r = sample_slurm("--status", "STUB_SQUEUE_STATUS=1");
    // The stub prints its queue before it fails, so these lines also check that a failed answer is
    // not used: r20a00 is unknown although the output named it as pending. Runs whose outcome
    // settles the matter, such as r10r03, keep their state.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(split_lines(r.out),
              (Lines{"r00a00 finished (job 500_0)", "w00a00 not finished (must run again: its base run r00a00 ran again)",
                     "r10a00 failed with exit status 3 (job 500_1)",
                     "w10a00 unknown (job 500_9: the queue could not be asked)",
                     "r10r01 not finished (its input changed after job 500_2)",
                     "r10r02 not finished (its input changed after job 500_3)", "r10r03 finished (job 500_4)",
                     "r20a00 unknown (job 500_5: the queue could not be asked)",
                     "w20a00 not finished (must run again after its base run r20a00)",
                     "r20r01 unknown (job 500_6: the queue could not be asked)",
                     "r20r02 unknown (job 500_7: the queue could not be asked)",
                     "r20r03 unknown (job 500_8: the queue could not be asked)",
                     "12 runs: 2 finished, 1 failed, 4 not finished, 0 queued, 0 running, 5 unknown"}));
    EXPECT_EQ(r.err, "sample.slurm: squeue failed, so which runs are queued or running is not known\n");
    // Both ways to submit must stop here: without the queue they could start a second task for a
    // run that is still going.
    for (const char* args : {"--unfinished", ""}) {
        r = sample_slurm(args, "STUB_SQUEUE_STATUS=1");
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find("squeue failed"), std::string::npos) << r.err;
    }
    EXPECT_EQ(call_count(), 0);
}

TEST_F(PartlyDone, AQueuedTaskIsOneThatMayStillRun) {
    // The last entry is no state the script could know. It must count as queued, because taking it
    // for ended would allow the run to be submitted twice.
    for (const char* state : {"PENDING", "REQUEUE_HOLD", "REQUEUED", "SPECIAL_EXIT", "RESV_DEL_HOLD", "NEW_STATE"}) {
        write_file(calls_ / "queue", std::string("500_5 ") + state + " base-runs.s1\n");
        EXPECT_NE(sample_slurm("--status").out.find("\nr20a00 queued (job 500_5)\n"), std::string::npos) << state;
    }
    for (const char* state : {"RUNNING", "SUSPENDED", "CONFIGURING", "STOPPED", "COMPLETING"}) {
        write_file(calls_ / "queue", std::string("500_5 ") + state + " base-runs.s1\n");
        EXPECT_NE(sample_slurm("--status").out.find("\nr20a00 running (job 500_5)\n"), std::string::npos) << state;
    }
    // The same number in another submission is another job.
    write_file(calls_ / "queue", "500_5 PENDING base-runs.s7\n");
    EXPECT_NE(sample_slurm("--status").out.find("\nr20a00 not finished (job 500_5: ended without an outcome)\n"),
              std::string::npos);
}

TEST_F(PartlyDone, ReasonsComeFromSlurmWhereItKeepsThem) {
    // Each row gives up to three sources for one task's reason. An end state in the queue is
    // enough by itself; FAILED says too little, so the last output line is quoted. Accounting's
    // TIMEOUT goes before the plain CANCELLED in the output, but only under the task's own
    // submission tag: with other.s9 the output decides. With no source at all the reason is "ended
    // without an outcome".
    const struct {
        const char* queue;  // squeue's line for r20r03's task, or ""
        const char* sacct;  // sacct's answer, or nullptr: no accounting
        const char* out;    // the last line of its slurm-500_8.out, or nullptr: none
        const char* reason;
    } rows[] = {
        {"500_8 TIMEOUT base-runs.s1", nullptr, nullptr, "time limit"},
        {"500_8 NODE_FAIL base-runs.s1", nullptr, nullptr, "node failure"},
        {"500_8 OUT_OF_MEMORY base-runs.s1", nullptr, nullptr, "out of memory"},
        {"500_8 PREEMPTED base-runs.s1", nullptr, nullptr, "preempted"},
        {"500_8 FAILED base-runs.s1", nullptr, "/bin/bash: velkor: No such file", "\"/bin/bash: velkor: No such file\""},
        {"", "500_8|CANCELLED by 0|base-runs.s1\n", nullptr, "cancelled"},
        {"", "500_8|TIMEOUT|base-runs.s1\n", "*** JOB 508 ON n1 CANCELLED AT 2026-01-01T10:00:00 ***", "time limit"},
        // Accounting's job of that number in another submission says nothing.
        {"", "500_8|TIMEOUT|other.s9\n", "*** JOB 508 ON n1 CANCELLED AT 2026-01-01T10:00:00 ***", "cancelled"},
        {"", nullptr, "slurmstepd: error: Detected 1 oom_kill event in StepId=508.batch", "out of memory"},
        {"", nullptr, "*** JOB 508 ON n1 CANCELLED AT 2026-01-01T10:00:00 DUE TO NODE FAILURE ***", "node failure"},
        {"", nullptr, "*** JOB 508 ON n1 CANCELLED AT 2026-01-01T10:00:00 DUE TO PREEMPTION ***", "preempted"},
        {"", nullptr, "sample.slurm: not started: its base run r00a00 has no result for its current input",
         "not started: its base run r00a00 has no result for its current input"},
        {"", nullptr, nullptr, "ended without an outcome"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.queue) + "|" + (row.sacct ? row.sacct : "") + "|" + (row.out ? row.out : ""));
        // An empty string empties the queue for all runs, not just for r20r03; the rows look at
        // that one run's line.
        write_file(calls_ / "queue", *row.queue != 0 ? std::string(row.queue) + "\n" : "");
        std::filesystem::remove(calls_ / "sacct");
        if (row.sacct != nullptr) write_file(calls_ / "sacct", row.sacct);
        std::filesystem::remove(runs_ / "slurm-500_8.out");
        // The earlier line checks that the reason is taken from the end of the file.
        if (row.out != nullptr) write_file(runs_ / "slurm-500_8.out", "earlier line\n" + std::string(row.out) + "\n");
        ShellResult r = sample_slurm("--status");
        EXPECT_NE(r.out.find("\nr20r03 not finished (job 500_8: " + std::string(row.reason) + ")\n"), std::string::npos)
            << r.out;
    }
}

TEST_F(PartlyDone, UnfinishedSubmitsWhatIsLeftOnceWithTheRightDependencies) {
    ShellResult r = sample_slurm("--unfinished");
    ASSERT_EQ(r.status, 0) << r.err;
    // Base runs again: r10a00 (failed), r10r01, r10r02 (their inputs
    // changed), r20r02 and r20r03 (their latest tasks ended without an
    // outcome); w00a00 starts at once (r00a00 finished, but after w00a00
    // did), w10a00 waits for r10a00 in the new array, w20a00 for the queued
    // r20a00.
    EXPECT_EQ(layout(), (Lines{"0-4 : 0=r10a00 1=r10r01 2=r10r02 3=r20r02 4=r20r03", "0 : 0=w00a00",
                               "0 aftercorr:101: 0=w10a00", "0 afterok:500_5: 0=w20a00"}));
    EXPECT_EQ(split_lines(r.out),
              (Lines{"job array 101: 5 base runs, r10a00 to r20r03",
                     "job array 102: 1 follow-up run, w00a00, whose base run has finished",
                     "job array 103: 1 follow-up run, w10a00, after its base run in job array 101",
                     "job array 104: 1 follow-up run, w20a00, after its base run in job 500_5"}));
    const std::vector<ArrayCall> calls = array_calls();
    EXPECT_EQ(calls[0].job_name, "base-runs");
    for (std::size_t n = 1; n < calls.size(); ++n) EXPECT_EQ(calls[n].job_name, "follow-ups");
    // The fourth array waits for one task of an earlier submission, 500_5, whose id differs from
    // its own 0, so it uses afterok and not aftercorr. The option makes Slurm drop it if that task
    // fails; otherwise it would stay pending for good.
    EXPECT_NE(call(4, "args").find("--kill-on-invalid-dep=yes\n"), std::string::npos);
    EXPECT_EQ(call(2, "args").find("--dependency"), std::string::npos);

    // Called again while all of that is queued: nothing is submitted twice.
    const std::string s = calls[0].submission;
    // Lists every run still open: the two tasks of s1 that were queued or running all along and
    // the eight tasks just submitted, five base runs and three follow-ups.
    write_file(calls_ / "queue", "500_5 PENDING base-runs.s1\n500_6 RUNNING base-runs.s1\n101_0 PENDING base-runs." + s +
                                     "\n101_1 PENDING base-runs." + s + "\n101_2 RUNNING base-runs." + s +
                                     "\n101_3 PENDING base-runs." + s + "\n101_4 PENDING base-runs." + s +
                                     "\n102_0 RUNNING follow-ups." + s + "\n103_0 PENDING follow-ups." + s +
                                     "\n104_0 PENDING follow-ups." + s + "\n");
    r = sample_slurm("--unfinished");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "sample.slurm: every run has finished or is queued or running; nothing submitted\n");
    EXPECT_EQ(call_count(), 4);
    r = sample_slurm("--status");
    // The newest entry in the job list counts: w20a00 had an outcome of job 401_5 and is now known
    // as 104_0.
    EXPECT_NE(r.out.find("\nw20a00 queued (job 104_0)\n"), std::string::npos) << r.out;

    // Once everything has finished, each follow-up on its base's result.
    std::map<std::string, std::string> job_of;
    // A follow-up looks up the job of its base run, so this relies on the plan naming each base
    // run before its follow-ups; otherwise the lookup would insert an empty job id.
    for (const PlannedRun& run : plan_.runs) {
        job_of[run.name] = "9_" + std::to_string(job_of.size());
        write_file(runs_ / (run.name + ".outcome"),
                   "exit-status=0 job=" + job_of[run.name] + " submission=s9 dat=" + dat_sum(run.name) +
                       (run.follow_up() ? " base-job=" + job_of[plan_.runs[*run.base_run].name] +
                                              " base-submission=s9 base-dat=" + dat_sum(plan_.runs[*run.base_run].name)
                                        : "") + "\n");
    }
    // Without the job list no task belongs to the study, although the stub's queue still shows the
    // earlier ones. The message therefore says that all have finished, not that some are queued or
    // running.
    std::filesystem::remove(runs_ / "sample.slurm.jobs");
    r = sample_slurm("--unfinished");
    EXPECT_EQ(r.out, "sample.slurm: every run has finished; nothing submitted\n");
    EXPECT_EQ(call_count(), 4);
}

TEST_F(PartlyDone, PlainSubmissionRefusesWhileTheStudyIsQueuedOrRunning) {
    const std::string hint = "(bash sample.slurm --unfinished submits what has not finished, --cancel cancels what is "
                             "queued or running)\n";
    ShellResult r = sample_slurm();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // 500_4 (completing), 500_5 and 500_6; 500_9 is another submission's.
    EXPECT_EQ(r.err, "sample.slurm: 3 tasks of the study are queued or running; nothing submitted " + hint);
    r = sample_slurm("", "STUB_SQUEUE_STATUS=1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sample.slurm: squeue failed, so whether tasks of the study are queued or running is not known; "
                     "nothing submitted " + hint);
    EXPECT_EQ(call_count(), 0);
    // One task left, for the singular wording of the message.
    write_file(calls_ / "queue", "500_5 PENDING base-runs.s1\n");
    EXPECT_EQ(sample_slurm().err, "sample.slurm: 1 task of the study is queued or running; nothing submitted " + hint);
    // Once nothing is: every run again.
    write_file(calls_ / "queue", "500_7 CANCELLED base-runs.s1\n");
    // A plain call does not look at outcomes: r00a00 and r10r03 have finished, yet the whole plan
    // goes out again as one base and one follow-up array.
    r = sample_slurm();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(call_count(), 2);
}

TEST_F(PartlyDone, CancelCancelsTheStudysQueuedAndRunningTasksAndNotesIt) {
    ShellResult r = sample_slurm("--cancel");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "sample.slurm: cancelled 3 queued or running tasks\n");
    // A single call with all ids, where "--" ends the options. The cancelled task 500_7, 500_9 of
    // the other submission and the foreign 77_5 are left alone.
    EXPECT_EQ(read_file(calls_ / "scancel"), "-- 500_4 500_5 500_6\n");
    for (const char* task : {"500_4", "500_5", "500_6"}) {
        // The note goes into the file where Slurm would write about the task, so --status later
        // finds it as the last line and gives "cancelled" as the reason even without accounting.
        const Lines out = split_lines(read_file(runs_ / ("slurm-" + std::string(task) + ".out")));
        ASSERT_EQ(out.size(), 1u) << task;
        EXPECT_TRUE(out[0].starts_with("sample.slurm: cancelled by bash sample.slurm --cancel at ")) << out[0];
    }
    // Its reason, once the queue has let the task go.
    write_file(calls_ / "queue", "");
    EXPECT_NE(sample_slurm("--status").out.find("\nr20a00 not finished (job 500_5: cancelled)\n"), std::string::npos);
    r = sample_slurm("--cancel");
    EXPECT_EQ(r.out, "sample.slurm: no task of the study is queued or running; nothing cancelled\n");
    r = sample_slurm("--cancel", "STUB_SQUEUE_STATUS=1");
    EXPECT_EQ(r.status, 1);
    // Still the one line of the first --cancel: neither the empty queue nor the failed squeue led
    // to another scancel call.
    EXPECT_EQ(split_lines(read_file(calls_ / "scancel")).size(), 1u);
}

TEST_F(SlurmScript, TakesOnlyTheArgumentsItKnows) {
    write_slurm_script(built_in_plan(), {});
    // Two options that are each valid are refused together, as is a known word without its dashes.
    for (const char* args : {"--bogus", "--status --unfinished", "status", "--cancel --status"}) {
        ShellResult r = sample_slurm(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.err, "usage: bash sample.slurm [--status | --unfinished | --cancel]\n");
    }
    EXPECT_EQ(call_count(), 0);
}

TEST_F(SlurmScript, RunSetDirectoryWhoseNameEndsInANewline) {
    // Command substitution drops trailing newlines, so a script that took its directory from it
    // would end up in the neighbour "run set". That directory exists, and the mistake would go
    // through without an error; the listing at the end checks that it stayed empty.
    const std::filesystem::path odd = dir_ / "run set\n";
    std::filesystem::create_directory(odd);
    std::filesystem::create_directory(dir_ / "run set");  // where $(pwd) would lead
    {
        InDirectory in(odd);
        write_slurm_script(built_in_plan(), {});
    }
    // The $'...' form turns \n into a real newline within the path that bash opens.
    ShellResult r = run_bash(dir_.path(), bin_, "bash $'run set\\n/sample.slurm'");
    ASSERT_EQ(r.status, 0) << r.err;
    // The stub ends each argument with a newline, so the path's own newline and that one follow
    // each other here.
    EXPECT_NE(call(1, "args").find("\n--chdir=" + odd.string() + "\n"), std::string::npos) << call(1, "args");
    EXPECT_TRUE(std::filesystem::exists(odd / "sample.slurm.jobs"));
    EXPECT_EQ(list_dir(dir_ / "run set"), Lines{});
}

TEST_F(SlurmScript, FailedSubmissionCancelsWhatWasSubmittedAndFailsLoudly) {
    write_slurm_script(built_in_plan(), {});
    // The base array is accepted as job 101 and the follow-up array is refused. Left in the queue,
    // the base runs would go on as half a study, so the script has to take them back.
    ShellResult r = sample_slurm("", "STUB_FAIL_AT=2");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "job array 101: 9 base runs, r00a00 to r20r03\n");
    const std::string submission = array_calls()[0].submission;
    EXPECT_EQ(split_lines(r.err),
              (Lines{"sbatch: error: refused",
                     "sample.slurm: sbatch --array=0-1,5 --job-name=follow-ups." + submission +
                         " --dependency=aftercorr:101 --kill-on-invalid-dep=yes failed",
                     "sample.slurm: cancelling the job arrays already submitted: 101"}));
    EXPECT_EQ(read_file(calls_ / "scancel"), "101\n");

    // The first call failing leaves nothing to cancel.
    std::filesystem::remove_all(calls_);
    install_stubs(bin_, calls_);
    std::filesystem::remove(runs_ / "sample.slurm.jobs");
    r = sample_slurm("", "STUB_FAIL_AT=1");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "");
    // The script stops at the first refusal and does not try the follow-ups, which would have no
    // job to wait for.
    EXPECT_EQ(call_count(), 1);
    EXPECT_FALSE(std::filesystem::exists(calls_ / "scancel"));
}

TEST_F(SlurmScript, TakesTheJobIdOutOfSbatchAnswers) {
    write_slurm_script(built_in_plan(), {});
    // With --parsable sbatch answers with the job id, or with id;cluster, from which 4711 must be
    // taken. The empty answer and the sentence of a plain sbatch hold no usable id in that form.
    const struct {
        const char* reply;
        bool accepted;
    } rows[] = {{"4711;hpc", true}, {"4711", true}, {"", false}, {"Submitted batch job 4711", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reply);
        std::filesystem::remove_all(calls_);
        install_stubs(bin_, calls_);
        std::filesystem::remove(runs_ / "sample.slurm.jobs");
        ShellResult r = sample_slurm("", std::string("STUB_REPLY='") + row.reply + "'");
        if (row.accepted) {
            EXPECT_EQ(r.status, 0) << r.err;
            // The stub gives the same answer to both calls, so the id cut from the first one is
            // seen in the dependency of the second.
            EXPECT_NE(call(2, "args").find("--dependency=aftercorr:4711\n"), std::string::npos);
        } else {
            EXPECT_NE(r.status, 0);
            EXPECT_EQ(call_count(), 1);
            EXPECT_NE(r.err.find(std::string("gave \"") + row.reply + "\" instead of a job id"),
                      std::string::npos)
                << r.err;
            // Without a job id there is nothing that could be named to scancel.
            EXPECT_FALSE(std::filesystem::exists(calls_ / "scancel"));
        }
    }
}

TEST_F(SlurmScript, EmptyPlanSubmitsNothing) {
    write_slurm_script(RunPlan{}, {});
    ShellResult r = sample_slurm();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "sample.slurm: the run set has no runs; nothing submitted\n");
    EXPECT_EQ(call_count(), 0);
    // Nothing read from standard input, which stays open (cksum of no file
    // would wait for it).
    r = run_bash(runs_, bin_, "timeout 5 bash sample.slurm --status < <(exec sleep 8)");
    // Standard input stays open for 8 seconds, longer than the 5 that timeout allows. A script
    // that read from it would be ended with status 124, so a status of 0 shows that it did not
    // wait.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0 runs: 0 finished, 0 failed, 0 not finished, 0 queued, 0 running\n");
}

}  // namespace
}  // namespace casegen::testing
