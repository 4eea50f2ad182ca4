// The engines' scripts as bash runs them: the solver started through the
// task settings after their setup lines on each engine; sample.local with
// GNU make; sample.sge against stand-in qsub, qstat, qacct, qdel and qconf;
// and shellcheck on every bash text they write or submit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "driver/setup_deck.hpp"
#include "jobs/local_script.hpp"
#include "jobs/sge_script.hpp"
#include "jobs/slurm_script.hpp"
#include "plan/run_plan.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "support/test_directory.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

// One bash run as the tests see it. `status` is the shell's own exit status from 0 to 255; -1
// means that no run has been recorded or that the process did not exit normally, so -1 never
// equals a status a script chose.
struct ShellResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `command` with bash in `dir`; `bin` comes first on the PATH.
ShellResult run_bash(const std::filesystem::path& dir, const std::filesystem::path& bin, const std::string& command) {
    // The command text and both output files live in a scratch directory of their own, so running
    // a command adds nothing to `dir`. Tests that compare a directory listing before and after a
    // task depend on this.
    ScratchDir side;
    write_file(side / "command", "cd \"$RUN_DIR\"\n" + command);
    // The directory travels in the environment and is quoted where bash expands it, so a path with
    // a blank such as "run set" needs no escaping in the command text. The variable stays set in
    // the test process, and each call overwrites it before starting its shell.
    setenv("RUN_DIR", dir.c_str(), 1);
    const std::string line = "PATH='" + bin.string() + "':\"$PATH\" bash '" + (side / "command").string() +
                             "' >'" + (side / "out").string() + "' 2>'" + (side / "err").string() + "' </dev/null";
    // `system` returns a wait status, not an exit status: a script ending with 2 has to be
    // unpacked with WEXITSTATUS before it compares equal to 2. Bash is the last command of the
    // line, so its status is also the one the outer shell passes on.
    const int raw = std::system(line.c_str());
    ShellResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read_file(side / "out");
    r.err = read_file(side / "err");
    return r;
}

RunPlan built_in_plan() { return plan_runs(*built_in_matrix(), fixed_component_flags); }

// r00a00, its follow-up w00a00, and r10a00.
RunPlan small_plan() {
    RunPlan plan;
    for (const char* name : {"r00a00", "w00a00", "r10a00"}) {
        plan.runs.emplace_back();
        plan.runs.back().name = name;
    }
    // `base_run` is an index into `plan.runs`, so the order of the names above matters: 0 is
    // r00a00. The same zero-based positions return as the task numbers in sample.local's makefile,
    // where w00a00 is task 1.
    plan.runs[1].kind = RunKind::follow_up;
    plan.runs[1].base_run = 0;
    return plan;
}

// The solver's words and two setup lines, one of them a command substitution
// (bash, which the job list never sees).
TaskSettings site_task() {
    // The solver setting is several words, and the run name is added after them: run r00a00
    // arrives at the stub as `--np 4 r00a00`, which makes the name its third argument. The blank
    // in SETUP_A's value shows whether quoting survives; SETUP_B must come out as `two`, not as
    // the text of the substitution.
    TaskSettings task;
    task.solver = "run-it --np 4";
    task.setup = {"export SETUP_A='a b'", "export SETUP_B=$(echo two)"};
    return task;
}

class EngineScripts : public ::testing::Test {
protected:
    EngineScripts() {
        std::filesystem::create_directories(bin_);
        std::filesystem::create_directories(calls_);
        const std::string c = calls_.string();
        // The solver logs where it ran, its words and the setup's variables.
        stub("velkor-and-quorin.exec", "echo \"$PWD|$*\" >>'" + c + "/solver'\nexit \"${STUB_SOLVER_STATUS:-0}\"\n");
        // An unset setup variable prints as empty instead of failing, so a missing setup line
        // shows up as a difference in the logged text. The line echoed to standard output is what
        // the tests look for in the run's .log file.
        stub("run-it", "echo \"$PWD|$*|${SETUP_A-}|${SETUP_B-}\" >>'" + c + "/solver'\necho \"solver on $3\"\n"
                       "exit \"${STUB_SOLVER_STATUS:-0}\"\n");
        // A submission command keeps per call n its arguments and the script
        // it read, and answers with STUB_REPLY or job 100 + n; call
        // STUB_FAIL_AT fails.
        for (const char* submit : {"sbatch", "qsub"}) {
            // The two commands answer in different forms: for call 1, sbatch prints `101` while
            // qsub prints `101.1-9:1`, from which the script has to take 101. The range in qsub's
            // answer is fixed and does not follow the -t it was given.
            const std::string answer = std::string(submit) == "qsub" ? "$((100 + n)).1-9:1" : "$((100 + n))";
            // The counter is one file shared by sbatch and qsub, and a missing file counts as 0,
            // so the first call is 1. Arguments and script are stored before the STUB_FAIL_AT
            // check, so a refused call is counted and can be read back too. STUB_REPLY replaces
            // the answer whenever it is set, even to nothing.
            stub(submit, "n=$(( $(cat '" + c + "/count' 2>/dev/null || echo 0) + 1 ))\necho \"$n\" >'" + c + "/count'\n"
                         "printf '%s\\n' \"$@\" >'" + c + "/'$n.args\ncat >'" + c + "/'$n.script\n"
                         "if [[ $n == \"${STUB_FAIL_AT:-0}\" ]]; then echo 'refused' >&2; exit 1; fi\n"
                         "echo \"${STUB_REPLY-" + answer + "}\"\n");
        }
        stub("qstat", "echo \"$*\" >>'" + c + "/qstat.args'\ncat '" + c + "/qstat.xml' 2>/dev/null\n"
                      "exit \"${STUB_QSTAT_STATUS:-0}\"\n");
        stub("qacct", "cat '" + c + "/qacct.'\"$2\" 2>/dev/null || { echo \"error: job id $2 not found\" >&2; exit 1; }\n");
        stub("qdel", "echo \"$*\" >>'" + c + "/qdel'\n");
        // Only the exact argument -sconf is answered, and only if the test has written `sconf`;
        // otherwise the command fails and the script learns no limit on array size.
        stub("qconf", "[[ $* == -sconf ]] && cat '" + c + "/sconf'\n");
        // These four always fail, and since `bin_` is searched first, a Slurm installation on the
        // test machine is never asked through them.
        for (const char* fails : {"scontrol", "squeue", "sacct", "scancel"}) stub(fails, "exit 1\n");
    }

    // The file needs the execute permission as well as the bash line, because the scripts start it
    // by name through the PATH.
    void stub(const std::string& name, const std::string& body) const {
        write_file(bin_ / name, "#!/bin/bash\n" + body);
        std::filesystem::permissions(bin_ / name, std::filesystem::perms::owner_all);
    }
    ShellResult bash(const std::string& command) const { return run_bash(runs_, bin_, command); }
    std::string call(int n, const char* what) const { return read_file(calls_ / (std::to_string(n) + "." + what)); }
    int call_count() const {
        return std::filesystem::exists(calls_ / "count") ? std::stoi(read_file(calls_ / "count")) : 0;
    }
    std::string set() const { return std::filesystem::canonical(runs_).string(); }
    void write_dats(const RunPlan& plan) const {
        for (const PlannedRun& run : plan.runs) write_file(runs_ / (run.name + ".dat"), "input of " + run.name + "\n");
    }
    // "<size>,<cksum>" of the run's .dat.
    std::string dat_sum(const std::string& run) const {
        // `cksum` reading standard input prints the checksum and then the size, and the two are
        // swapped here: output `123 17` gives "17,123". The .dat file must already exist, so
        // `write_dats` has to come first.
        ShellResult r = bash("set -- $(cksum <" + run + ".dat); echo \"$2,$1\"");
        return r.out.substr(0, r.out.size() - 1);
    }

    ScratchDir dir_;
    std::filesystem::path runs_ = dir_ / "run set";  // a blank in the path, on purpose
    std::filesystem::path bin_ = dir_ / "bin";
    std::filesystem::path calls_ = dir_ / "calls";
    // Its value is not used; the member is here for its initializer. Members are initialized in
    // order of declaration, so the run set's directory is created after `runs_` has its path and
    // before `here_` is given it. Moving it below `here_` would break that order.
    bool made_ = std::filesystem::create_directories(runs_);
    InDirectory here_{runs_};
};

TEST_F(EngineScripts, EveryEngineStartsTheSolverItsWayAfterTheSetupLines) {
    const RunPlan plan = small_plan();
    write_dats(plan);
    // One line serves all three engines: working directory, arguments, then the two setup
    // variables. Comparing the whole log with it also proves that a single task started the solver
    // exactly once.
    const std::string expected = set() + "|--np 4 r00a00|a b|two\n";
    {
        TestDirectory here;
        write_slurm_script(here.directory, plan, {}, site_task());
        write_local_script(here.directory, plan, 0, site_task());
        write_sge_script(here.directory, plan, {}, site_task());
        here.commit();
    }

    // Slurm: the batch script of the base array, as task 0.
    ASSERT_EQ(bash("bash sample.slurm").status, 0);
    write_file(dir_ / "slurm-base.sh", call(1, "script"));
    ShellResult r = bash("SLURM_ARRAY_JOB_ID=101 SLURM_ARRAY_TASK_ID=0 bash ../slurm-base.sh");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file(calls_ / "solver"), expected);
    EXPECT_NE(read_file(runs_ / "r00a00.log").find("\nsolver on r00a00\n"), std::string::npos);

    // Grid Engine: the job script of the base array, as task 1, started in
    // another directory (it enters the run set's itself).
    std::filesystem::remove(calls_ / "solver");
    // Restarts the submission counter that sbatch has already advanced. The base array is then
    // call 1 again and job 101, which the script read back and the `job=101.1` expected below both
    // rely on.
    std::filesystem::remove(calls_ / "count");
    ASSERT_EQ(bash("bash sample.sge").status, 0);
    write_file(dir_ / "sge-base.sh", call(1, "script"));
    r = run_bash(dir_.path(), bin_, "JOB_ID=101 SGE_TASK_ID=1 bash sge-base.sh");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file(calls_ / "solver"), expected);
    EXPECT_TRUE(read_file(runs_ / "r00a00.outcome").starts_with("exit-status=0 job=101.1 submission="));

    // This machine: make runs all three, the follow-up after its base run.
    std::filesystem::remove(calls_ / "solver");
    // With one run at a time the log has a fixed order, r00a00, w00a00, r10a00, so it can be
    // compared as a whole. With more at once, r10a00 could log before w00a00.
    r = bash("bash sample.local -j 1");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file(calls_ / "solver"),
              expected + set() + "|--np 4 w00a00|a b|two\n" + set() + "|--np 4 r10a00|a b|two\n");
}

TEST_F(EngineScripts, ASetupLineThatFailsKeepsTheSolverFromStarting) {
    const RunPlan plan = small_plan();
    write_dats(plan);
    TaskSettings task = site_task();
    // The failing line goes between the two good ones, so a later line that succeeds must not hide
    // it. Bash gives 127 for a command it cannot find, and the redirection silences bash's own
    // message, which leaves the script's line in the log as the only explanation.
    task.setup.insert(task.setup.begin() + 1, "module-load velkor/3.2 2>/dev/null");
    {
        TestDirectory here;
        write_local_script(here.directory, plan, 0, task);
        here.commit();
    }
    ShellResult r = bash("bash sample.local");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(std::filesystem::exists(calls_ / "solver"));
    EXPECT_TRUE(read_file(runs_ / "r00a00.outcome").starts_with("exit-status=127 job=local-")) << r.out;
    EXPECT_NE(read_file(runs_ / "r00a00.log")
                  .find("sample.local: the task setup line module-load velkor/3.2 2>/dev/null ended with exit status "
                        "127; the solver was not started\n"),
              std::string::npos);
    r = bash("bash sample.local --status");
    EXPECT_NE(r.out.find("r00a00 failed with exit status 127 (job local-"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("w00a00 not finished (job local-"), std::string::npos) << r.out;
}

TEST_F(EngineScripts, ShellcheckFindsNothingInTheScriptsOrWhatTheyWriteAndSubmit) {
    // Shared, follow-up and running-limit settings are all filled in so that the lines they add to
    // the script are checked as well.
    SgeSettings sge;
    sge.options = {"-q long.q", "-l h_rt=4:00:00"};
    sge.follow_up_options = {"-N after"};
    sge.max_running = 3;
    const RunPlan plan = built_in_plan();
    write_dats(plan);
    {
        TestDirectory here;
        write_local_script(here.directory, plan, 2, site_task());
        write_sge_script(here.directory, plan, sge, site_task());
        here.commit();
    }
    ASSERT_EQ(bash("bash sample.sge").status, 0);
    ASSERT_EQ(bash("STUB_SOLVER_STATUS=0 bash sample.local -j 2").status, 0);
    // The makefile's recipes are bash lines of their own.
    std::string recipes;
    // Dropping two characters removes the tab and the @ that make takes for itself: `\t@bash
    // sample.local.task 1` becomes `bash sample.local.task 1`.
    for (const std::string& line : split_lines(read_file(runs_ / "sample.local.mk")))
        if (line.starts_with("\t@")) recipes += line.substr(2) + "\n";
    // An empty file would pass shellcheck, so a change in the recipes' form that matched nothing
    // must stop the test here.
    ASSERT_NE(recipes, "");
    write_file(dir_ / "recipes.sh", recipes);
    ShellResult r = bash("shellcheck -s bash sample.local sample.local.task sample.sge ../recipes.sh '" +
                         (calls_ / "1.script").string() + "' '" + (calls_ / "2.script").string() + "'");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST_F(EngineScripts, LocalTakesItsOwnOptionOnlyAndKeepsToMaxRunning) {
    const RunPlan plan = small_plan();
    write_dats(plan);
    {
        TestDirectory here;
        write_local_script(here.directory, plan, 1, site_task());
        here.commit();
    }
    // Each of these is refused with status 2 and the same usage line: a missing, zero or
    // non-numeric count, two actions together, and an unknown option. The check after the loop
    // shows that none of them got as far as recording a job.
    for (const char* args : {"-j", "-j 0", "-j x", "-jj", "--status --cancel", "-x", "--status -j"}) {
        ShellResult r = bash(std::string("bash sample.local ") + args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.err, "usage: bash sample.local [-j N] [--status | --unfinished | --cancel]\n") << args;
    }
    EXPECT_FALSE(std::filesystem::exists(runs_ / "sample.local.jobs"));
    // -j 4 within --max-running=1.
    ShellResult r = bash("bash sample.local -j4");
    EXPECT_EQ(r.status, 0) << r.err;
    // The smaller of the two limits holds: -j4 with a maximum of 1 gives "at most 1 at once". The
    // job id differs from run to run, so only its form is matched.
    EXPECT_TRUE(std::regex_search(r.out, std::regex("^sample\\.local: start local-[0-9]{14}-[0-9]+: 3 runs, at most 1 "
                                                    "at once; each run's output goes to <run>\\.log\n")))
        << r.out;
    EXPECT_TRUE(r.out.ends_with(" ended: 3 of 3 runs finished (bash sample.local --status tells each run)\n")) << r.out;
    // The makefile names the runs, never the run set's directory.
    const std::string makefile = read_file(runs_ / "sample.local.mk");
    // The run set's path has a blank in it, and make splits target and prerequisite names at
    // blanks, so the makefile has to work with run names alone.
    EXPECT_EQ(makefile.find(set()), std::string::npos);
    EXPECT_NE(makefile.find("\nw00a00: r00a00\n\t@bash sample.local.task 1\n"), std::string::npos) << makefile;
    r = bash("bash sample.local -j 2 --unfinished");
    EXPECT_EQ(r.out, "sample.local: every run has finished; nothing submitted\n");
}

// sample.sge against stand-ins: each qsub call read back.
struct QsubCall {
    Lines args;
    std::string range;  // -t
    std::string hold;   // -hold_jid_ad or -hold_jid and its job
    // Array task id to run name, from the script's `runs=( ... )` table. An id that lies in
    // `range` but has no entry here is a padding task.
    std::map<std::size_t, std::string> runs;
};

class SgeScript : public EngineScripts {
protected:
    std::vector<QsubCall> qsub_calls() const {
        static const std::regex task(R"(    \[([0-9]+)\]=(\w+))");
        std::vector<QsubCall> out;
        for (int n = 1; n <= call_count(); ++n) {
            QsubCall q;
            q.args = split_lines(call(n, "args"));
            // Stops one short of the end because each option is read together with the argument
            // after it. The prefix test covers both -hold_jid and -hold_jid_ad, and `hold` keeps
            // the option's name, so a test can tell a task-by-task wait from a wait for the whole
            // job.
            for (std::size_t k = 0; k + 1 < q.args.size(); ++k) {
                if (q.args[k] == "-t") q.range = q.args[k + 1];
                if (q.args[k].starts_with("-hold_jid")) q.hold = q.args[k] + " " + q.args[k + 1];
            }
            bool in_runs = false;
            std::smatch m;
            // Entries count only between the line `runs=(` and the next line that is just `)`, so
            // similar text elsewhere in the script is not taken for a run. An entry is four
            // blanks, the id in brackets and the name, as in `[6]=r20a00`.
            for (const std::string& line : split_lines(call(n, "script"))) {
                if (line == "runs=(") in_runs = true;
                if (line == ")") in_runs = false;
                if (in_runs && std::regex_match(line, m, task)) q.runs[std::stoul(m[1])] = m[2];
            }
            out.push_back(q);
        }
        return out;
    }
    // "range hold: id=run ..." per call.
    Lines layout() const {
        Lines out;
        for (const QsubCall& q : qsub_calls()) {
            // Without a hold the blank before the colon remains, which is why base arrays are
            // expected as "1-9 :". The map is ordered, so ids come out ascending.
            std::string line = q.range + " " + q.hold + ":";
            for (const auto& [id, run] : q.runs) line += " " + std::to_string(id) + "=" + run;
            out.push_back(line);
        }
        return out;
    }
    void write(const RunPlan& plan, const SgeSettings& settings = {}) const {
        TestDirectory here;
        write_sge_script(here.directory, plan, settings);
        here.commit();
    }
};

TEST_F(SgeScript, FollowUpArraysHaveTheirBaseArraysRangeAndWaitTaskByTask) {
    SgeSettings settings;
    settings.options = {"-q long.q"};
    settings.base_options = {"-l h_rt=12:00:00", "-N \"it's\""};
    settings.max_running = 3;
    write(built_in_plan(), settings);
    // Started from the parent directory by its path, so the script has to find its run set from
    // its own location and not from the working directory.
    ShellResult r = run_bash(dir_.path(), bin_, "bash 'run set/sample.sge'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(split_lines(r.out), (Lines{"array job 101: 9 base runs, r00a00 to r20r03",
                                         "array job 102: 3 follow-up runs, w00a00 to w20a00, each after its base run "
                                         "in array job 101"}));
    // -hold_jid_ad pairs tasks that have the same id, so a follow-up must take its base run's id:
    // r20a00 is task 6 of job 101 and w20a00 is task 6 of job 102. The follow-up array therefore
    // spans 1-9 although only ids 1, 2 and 6 have runs.
    EXPECT_EQ(layout(), (Lines{"1-9 : 1=r00a00 2=r10a00 3=r10r01 4=r10r02 5=r10r03 6=r20a00 7=r20r01 8=r20r02 9=r20r03",
                               "1-9 -hold_jid_ad 101: 1=w00a00 2=w10a00 6=w20a00"}));
    const std::vector<QsubCall> calls = qsub_calls();
    // The tag is whatever follows the last dot of the job name and changes with each submission,
    // so it is read from the first call. The same tag must then appear in the second call's name,
    // in the job list and in the outcome.
    const std::string tag = calls[0].args[2].substr(calls[0].args[2].rfind('.') + 1);
    // The -N from the base options is not lost: its unquoted value `it's` becomes the front of the
    // job name and the tag is added to it.
    EXPECT_EQ(calls[0].args, (Lines{"-terse", "-N", "it's." + tag, "-o", "/dev/null", "-j", "y", "-S", "/bin/bash", "-V",
                                    "-t", "1-9", "-tc", "3"}));
    EXPECT_EQ(calls[1].args, (Lines{"-terse", "-N", "follow-ups." + tag, "-o", "/dev/null", "-j", "y", "-S",
                                    "/bin/bash", "-V", "-t", "1-9", "-tc", "3", "-hold_jid_ad", "101"}));
    EXPECT_TRUE(call(1, "script").starts_with("#!/bin/bash\n#$ -q long.q\n#$ -l h_rt=12:00:00\n#$ -N \"it's\"\n"));
    EXPECT_TRUE(call(2, "script").starts_with("#!/bin/bash\n#$ -q long.q\nscript_name=sample.sge\n"));
    std::string listed;
    for (const char* task : {"101.1 r00a00", "101.2 r10a00", "101.3 r10r01", "101.4 r10r02", "101.5 r10r03",
                             "101.6 r20a00", "101.7 r20r01", "101.8 r20r02", "101.9 r20r03", "102.1 w00a00",
                             "102.2 w10a00", "102.6 w20a00"})
        listed += std::string(task) + " " + tag + "\n";
    EXPECT_EQ(read_file(runs_ / "sample.sge.jobs"), listed);

    // A padding task of the follow-up array ends at once and leaves nothing;
    // a solver's exit status 100 (hold in error) ends its task with 1.
    write_file(dir_ / "follow-up.sh", call(2, "script"));
    write_file(dir_ / "base.sh", call(1, "script"));
    write_dats(built_in_plan());
    // Taken after the .dat files are written, so that any difference after the padding task comes
    // from that task.
    const Lines before = list_dir(runs_);
    r = run_bash(dir_.path(), bin_, "JOB_ID=102 SGE_TASK_ID=3 bash follow-up.sh");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(list_dir(runs_), before);
    EXPECT_FALSE(std::filesystem::exists(calls_ / "solver"));
    r = run_bash(dir_.path(), bin_, "JOB_ID=101 SGE_TASK_ID=2 STUB_SOLVER_STATUS=100 bash base.sh");
    EXPECT_EQ(r.status, 1);
    // The outcome keeps the solver's real status 100 although the task itself ended with 1, so the
    // failure is still reported with its true number.
    EXPECT_EQ(read_file(runs_ / "r10a00.outcome"),
              "exit-status=100 job=101.2 submission=" + tag + " dat=" + dat_sum("r10a00") + "\n");
    EXPECT_EQ(read_file(runs_ / "sge-101.2.out"), "");
    // Its follow-up task, released anyway, does not start the solver.
    std::filesystem::remove(calls_ / "solver");
    r = run_bash(dir_.path(), bin_, "JOB_ID=102 SGE_TASK_ID=2 bash follow-up.sh");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(runs_ / "sge-102.2.out"),
              "sample.sge: not started: its base run r10a00 has no result for its current input\n");
    EXPECT_FALSE(std::filesystem::exists(calls_ / "solver"));
}

TEST_F(SgeScript, ArraysKeepToMaxAjTasksAndAFailedSubmissionDeletesWhatWentIn) {
    write(built_in_plan());
    write_file(calls_ / "sconf", "max_aj_instances 2000\nmax_aj_tasks 4\nmax_u_jobs 0\n");
    ShellResult r = bash("bash sample.sge");
    ASSERT_EQ(r.status, 0) << r.err;
    // With at most 4 tasks to an array, the 9 base runs split into 4, 4 and 1. Each follow-up
    // array waits for one base array: w20a00 is task 2 of the last one because r20a00 is task 2 of
    // job 102. The third base array holds only r20r03, which has no follow-up, so there are five
    // calls and not six.
    EXPECT_EQ(layout(), (Lines{"1-4 : 1=r00a00 2=r10a00 3=r10r01 4=r10r02", "1-4 : 1=r10r03 2=r20a00 3=r20r01 4=r20r02",
                               "1-1 : 1=r20r03", "1-4 -hold_jid_ad 101: 1=w00a00 2=w10a00",
                               "1-4 -hold_jid_ad 102: 2=w20a00"}));

    // Clears the counter and `sconf` together: numbering starts at 101 again and the limit of 4 is
    // gone, so all 9 base runs fit in one array and call 2 is the follow-up array.
    std::filesystem::remove_all(calls_);
    std::filesystem::create_directories(calls_);
    std::filesystem::remove(runs_ / "sample.sge.jobs");
    r = bash("STUB_FAIL_AT=2 bash sample.sge");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "array job 101: 9 base runs, r00a00 to r20r03\n");
    EXPECT_NE(r.err.find("sample.sge: deleting the array jobs already submitted: 101\n"), std::string::npos) << r.err;
    // Only job 101 had been accepted when call 2 was refused, so it is the only one to delete.
    // Left in the queue, the base runs would go ahead without their follow-ups.
    EXPECT_EQ(read_file(calls_ / "qdel"), "101\n");
    r = bash("STUB_REPLY='Your job 7 has been submitted' bash sample.sge");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("gave \"Your job 7 has been submitted\" instead of a job id"), std::string::npos) << r.err;
}

TEST_F(SgeScript, RunAsAJobItSubmitsNothingAndSaysSo) {
    write(built_in_plan());
    const std::filesystem::path spool = dir_ / "job_scripts";
    std::filesystem::create_directories(spool);
    // Grid Engine runs a spooled copy of a submitted script that is named after the job number.
    // The copy's name equal to JOB_ID is what this case has and the call further down, with the
    // same JOB_ID but the script's own name, has not.
    std::filesystem::copy_file(runs_ / "sample.sge", spool / "4711");
    ShellResult r = run_bash(spool, bin_, "JOB_ID=4711 bash 4711");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "sample.sge: this script submits the study itself and is no job script: run as job 4711, it "
                     "submitted nothing. Run it on a submit host: bash sample.sge\n");
    EXPECT_EQ(call_count(), 0);
    // A qrsh session has a job id too, and submits.
    EXPECT_EQ(bash("JOB_ID=4711 bash sample.sge").status, 0);
    EXPECT_EQ(call_count(), 2);
}

// The built-in run set part of the way through, by submission s1 (500.*,
// its follow-ups 501.*): r00a00 finished; w00a00 failed; r10a00 ended at its
// time limit, w10a00 did not start for it; r10r01 was deleted by qdel
// (accounting says killed) and r10r02 by --cancel; r10r03 running, r20a00
// queued and w20a00 held on it; r20r01 in error; r20r02's task ended with an
// accounting record of another submission's job of that number; r20r03's
// left a line.
class SgePartlyDone : public SgeScript {
protected:
    SgePartlyDone() {
        // `plan_` is declared at the end of the class but is ready here, since members are
        // initialized before the constructor's body runs. The .dat files must be written before
        // the outcomes, because each outcome records the size and checksum of its run's input.
        write(plan_);
        write_dats(plan_);
        const auto outcome = [&](const std::string& run, int status, const std::string& job) {
            write_file(runs_ / (run + ".outcome"), "exit-status=" + std::to_string(status) + " job=" + job +
                                                       " submission=s1 dat=" + dat_sum(run) + "\n");
        };
        outcome("r00a00", 0, "500.1");
        outcome("w00a00", 2, "501.1");
        std::string listed;
        for (const char* task : {"500.1 r00a00", "501.1 w00a00", "500.2 r10a00", "501.2 w10a00", "500.3 r10r01",
                                 "500.4 r10r02", "500.5 r10r03", "500.6 r20a00", "501.6 w20a00", "500.7 r20r01",
                                 "500.8 r20r02", "500.9 r20r03"})
            listed += std::string(task) + " s1\n";
        write_file(runs_ / "sample.sge.jobs", listed);
        write_file(runs_ / "sge-501.2.out",
                   "sample.sge: not started: its base run r10a00 has no result for its current input\n");
        write_file(runs_ / "sge-500.4.out", "sample.sge: cancelled by bash sample.sge --cancel at 2026-01-01\n");
        write_file(runs_ / "sge-500.9.out", "/bin/bash: line 1: cd: no such directory\n");
        // The `state` attribute is the same "x" for every job, so running, queued, held and error
        // can only be told apart by the <state> element.
        const auto job = [](const char* number, const char* name, const char* state, const char* task) {
            return std::string("    <job_list state=\"x\">\n      <JB_job_number>") + number +
                   "</JB_job_number>\n      <JB_name>" + name + "</JB_name>\n      <state>" + state +
                   "</state>\n      <tasks>" + task + "</tasks>\n    </job_list>\n";
        };
        // Job 77 carries the same tag and task number as a listed task but is not in the job list,
        // so it must change nothing in the status or in what is cancelled.
        write_file(calls_ / "qstat.xml", "<?xml version='1.0'?>\n<job_info>\n  <queue_info>\n" +
                                             job("500", "base-runs.s1", "r", "5") + job("77", "other.s1", "r", "5") +
                                             "  </queue_info>\n  <job_info>\n" + job("500", "base-runs.s1", "qw", "6") +
                                             job("501", "follow-ups.s1", "hqw", "6") +
                                             job("500", "base-runs.s1", "Eqw", "7") + "  </job_info>\n</job_info>\n");
        const auto record = [](const char* name, const char* task, const char* failed, const char* status) {
            return std::string("==============================================================\nqname        check.q\n"
                               "jobname      ") + name + "\njobnumber    500\ntaskid       " + task +
                   "\nfailed       " + failed + "\nexit_status  " + status + "\n";
        };
        // Every record has job number 500, so the task id and the job name decide whose it is.
        // Task 8's record is named base-runs.s0, not s1, so its time limit must not be reported
        // for r20r02. Tasks 3 and 4 have the same "killed" record, but r10r02 also has the note
        // left by --cancel, and that note decides.
        write_file(calls_ / "qacct.500",
                   record("base-runs.s1", "2", "37  : qmaster enforced h_rt, h_cpu, or h_vmem limit", "137 (Killed)") +
                       record("base-runs.s1", "3", "100 : assumedly after job", "137 (Killed)") +
                       record("base-runs.s1", "4", "100 : assumedly after job", "137 (Killed)") +
                       record("base-runs.s0", "8", "37  : qmaster enforced h_rt, h_cpu, or h_vmem limit", "137"));
    }
    const RunPlan plan_ = built_in_plan();
};

TEST_F(SgePartlyDone, StatusTellsEachRunFromTheOutcomesQstatAndQacct) {
    ShellResult r = bash("bash sample.sge --status");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(split_lines(r.out),
              (Lines{"r00a00 finished (job 500.1)", "w00a00 failed with exit status 2 (job 501.1)",
                     "r10a00 not finished (job 500.2: time limit)",
                     "w10a00 not finished (job 501.2: not started: its base run r10a00 has no result for its current "
                     "input)",
                     "r10r01 not finished (job 500.3: killed)", "r10r02 not finished (job 500.4: cancelled)",
                     "r10r03 running (job 500.5)", "r20a00 queued (job 500.6)", "w20a00 queued (job 501.6)",
                     "r20r01 queued (job 500.7)", "r20r02 not finished (job 500.8: ended without an outcome)",
                     "r20r03 not finished (job 500.9: \"/bin/bash: line 1: cd: no such directory\")",
                     "12 runs: 1 finished, 1 failed, 6 not finished, 3 queued, 1 running"}));
    // The file is compared whole, so this also shows that one status report asks qstat once, and
    // only for the current user's jobs.
    EXPECT_EQ(read_file(calls_ / "qstat.args"), "-xml -g d -u " + split_lines(bash("id -un").out)[0] + "\n");
    r = bash("STUB_QSTAT_STATUS=1 bash sample.sge --status");
    // When qstat fails, the script stops with an error instead of reporting queued and running
    // tasks as not finished.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sample.sge: qstat failed, so which runs are queued or running is not known\n");
}

TEST_F(SgePartlyDone, CancelDeletesFollowUpsFirstAndUnfinishedWaitsForTheQueuedBase) {
    ShellResult r = bash("bash sample.sge --cancel");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "sample.sge: cancelled 4 queued or running tasks\n");
    // The follow-up 501.6 is named before its base 500.6, because deleting the base first would
    // end the hold and could let the follow-up start.
    EXPECT_EQ(read_file(calls_ / "qdel"), "501.6 500.5 500.6 500.7\n");
    EXPECT_TRUE(read_file(runs_ / "sge-501.6.out").starts_with("sample.sge: cancelled by bash sample.sge --cancel at "));

    r = bash("bash sample.sge");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(call_count(), 0);
    r = bash("bash sample.sge --unfinished");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(layout(), (Lines{"1-5 : 1=r10a00 2=r10r01 3=r10r02 4=r20r02 5=r20r03", "1-1 : 1=w00a00",
                               "1-5 -hold_jid_ad 101: 1=w10a00"}));
}

}  // namespace
}  // namespace casegen::testing
