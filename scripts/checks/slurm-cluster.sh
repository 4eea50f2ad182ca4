#!/usr/bin/env bash
# The generated sample.slurm on a real one-node Slurm cluster: starts munged,
# slurmctld and slurmd with every file in a scratch directory, their ports on
# 127.0.0.1 and MaxArraySize=20, and a stand-in solver on the PATH that logs
# the start and end of each run. Each case as a user meets it:
# Study C (a one-row matrix: r00a00 and its follow-up w00a00), submitted
# first, with a base time limit of one second: r00a00 ends at its time limit,
# w00a00 is cancelled, and --status says so.
# `sbatch sample.slurm` runs the script as a batch job: it submits nothing
# and says so in the job's output.
# Study A (examples/study-a.deck, 12 runs), in a run set directory whose name
# ends in a newline, with --max-running=1 and an option for the base runs
# only; the solver fails r10a00 (a base run) and w20a00 (a follow-up) on their
# first attempt. Checks: a second plain submission and --unfinished while the
# first submission is queued submit nothing; every run starts once in the run
# set's directory, every follow-up after its base run, never two tasks of one
# array at once; r10a00's follow-up is cancelled; the failed task keeps the
# solver's status; the base-only option shows on the base jobs only; --status
# then shows exactly the two failures and w10a00 cancelled; --unfinished
# submits exactly those three, after which every run has finished and a
# further --unfinished submits nothing; each run's log holds every attempt.
# Study B, in a directory named with %, blanks, quotes and $: its deck is
# changed and the run set rewritten while its first submission runs (casegen
# warns); --unfinished until nothing is left: every follow-up's last run
# starts after its base run's last run ends, on that run's result. Then a
# plain submission, --cancel while it runs, and --status gives "cancelled".
# A 45-run matrix: the cluster refuses --array=0-20, and the script submits
# arrays whose task ids fit, every run starting once.
# Last, slurmctld restarts without its state, so job ids start again: an
# unrelated job that gets study C's job id is not taken for study C's, whose
# --status still gives the time limit (from slurm-<task>.out, as the cluster
# keeps no accounting) and whose --unfinished submits it again.
# Stops the daemons it started by their process ids. Skips when not run as
# root.
#   CASEGEN_RELEASE_DIR  build of the program (default build/release)
#   CASEGEN_SLURM_WAIT   seconds to wait for the jobs of one submission (default 180)
set -euo pipefail
cd "$(dirname "$0")/../.."
name=slurm-cluster

if [[ $(id -u) -ne 0 ]]; then
    echo "$name: skipped: starting munged, slurmctld and slurmd needs root"
    exit 0
fi
for tool in munged slurmctld slurmd sbatch squeue scontrol scancel sinfo; do
    command -v "$tool" >/dev/null ||
        { echo "$name: $tool not found (scripts/setup-deps.sh installs it)" >&2; exit 1; }
done

program=$(realpath "${CASEGEN_RELEASE_DIR:-build/release}/src/casegen")
[[ -x $program ]] || { echo "$name: no program at $program" >&2; exit 1; }
deck=$(realpath examples/study-a.deck)
wait_limit=${CASEGEN_SLURM_WAIT:-180}

# munged wants every directory above its socket open to all.
work=$(mktemp -d /tmp/casegen-slurm-XXXXXX)
chmod 755 "$work"
mkdir -p "$work"/{state,spool,log,sock,key,bin,elsewhere,matrix-runs}
chmod 700 "$work/key"

node=casegen-node
daemons=()  # "name pid", in the order they were started
stop_daemons() {
    local i entry pid
    # Jobs still queued when the wait ran out go first, so that no job
    # step outlives the cluster.
    local queued
    queued=$(SLURM_CONF=$work/slurm.conf timeout 10 squeue -h -o %A 2>/dev/null | sort -u) || true
    if [[ -n $queued ]]; then
        # shellcheck disable=SC2086 # one job id per word
        SLURM_CONF=$work/slurm.conf timeout 10 scancel --full --quiet $queued 2>/dev/null || true
    fi
    # A job step keeps a socket in the spool directory until it has ended.
    for _ in $(seq 100); do
        compgen -G "$work/spool/${node}_*" >/dev/null || break
        sleep 0.1
    done
    for ((i = ${#daemons[@]} - 1; i >= 0; --i)); do
        entry=${daemons[i]}
        pid=${entry#* }
        kill -TERM "$pid" 2>/dev/null || continue
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            echo "$name: ${entry% *} ($pid) did not stop; killing it" >&2
            kill -KILL "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    done
}
cleanup() {
    local status=$?
    stop_daemons
    if ((status != 0)) && [[ -d $work/log ]]; then
        for log in "$work"/log/*.log; do
            [[ -s $log ]] || continue
            echo "--- last lines of $(basename "$log")"
            tail -n 15 "$log"
        done
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Two free unprivileged ports, one after the other.
port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
for _ in $(seq 50); do
    port=$((20000 + RANDOM % 40000))
    port_in_use "$port" || port_in_use $((port + 1)) || break
done
ctld_port=$port
slurmd_port=$((port + 1))

dd if=/dev/urandom of="$work/key/munge.key" bs=1024 count=1 status=none
chmod 400 "$work/key/munge.key"
munged --foreground --socket="$work/sock/munge.socket" --key-file="$work/key/munge.key" \
    --pid-file="$work/munged.pid" --seed-file="$work/key/munged.seed" \
    --log-file="$work/log/munged.log" >/dev/null 2>&1 &
daemons+=("munged $!")
for _ in $(seq 100); do
    [[ -S $work/sock/munge.socket ]] && break
    sleep 0.1
done
[[ -S $work/sock/munge.socket ]] || { echo "$name: munged did not start" >&2; exit 1; }

cat >"$work/slurm.conf" <<CONF
ClusterName=casegen-check
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/sock/munge.socket
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
MailProg=/bin/true
MaxArraySize=20
KillWait=2
SchedulerParameters=batch_sched_delay=0,sched_min_interval=0,sched_interval=1
PlugStackConfig=$work/plugstack.conf
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
NodeName=$node NodeAddr=127.0.0.1 NodeHostname=localhost CPUs=$(nproc) State=UNKNOWN
PartitionName=check Nodes=$node MaxTime=INFINITE State=UP
PartitionName=long Nodes=$node MaxTime=INFINITE State=UP
CONF
: >"$work/plugstack.conf"
export SLURM_CONF=$work/slurm.conf

slurmctld -D -f "$SLURM_CONF" >/dev/null 2>&1 &
daemons+=("slurmctld $!")
slurmd -D -N "$node" -f "$SLURM_CONF" >/dev/null 2>&1 &
daemons+=("slurmd $!")
for _ in $(seq 300); do
    [[ $(sinfo -h -n "$node" -o %T 2>/dev/null) == idle ]] && break
    sleep 0.1
done
[[ $(sinfo -h -n "$node" -o %T 2>/dev/null) == idle ]] ||
    { echo "$name: the cluster did not come up" >&2; exit 1; }
echo "$name: one-node cluster up (slurmctld on 127.0.0.1:$ctld_port, $(nproc) CPUs)"

# The stand-in solver: one line when a run starts and one when it ends, with
# nanoseconds since the epoch (and where it ran, in hexadecimal); a run named in
# FAIL_ONCE fails with status 3 on its first attempt. It sleeps SOLVER_SLEEP
# seconds. The tasks get the environment of the shell that submitted them.
cat >"$work/bin/velkor-and-quorin.exec" <<STUB
#!/bin/bash
echo "start \$1 \$(date +%s%N) \$(printf %s "\$PWD" | od -An -tx1 | tr -d ' \n')" >>"$work/solver.log"
echo "solver output of \$1"
sleep "\${SOLVER_SLEEP:-1}"
status=0
if [[ " \${FAIL_ONCE:-} " == *" \$1 "* && ! -e $work/failed-\$1 ]]; then
    touch "$work/failed-\$1"
    status=3
fi
echo "end \$1 \$(date +%s%N) \$status" >>"$work/solver.log"
exit \$status
STUB
chmod +x "$work/bin/velkor-and-quorin.exec"

failures=0
fail() {
    echo "$name: $*" >&2
    failures=$((failures + 1))
}
# Waits until the cluster holds no job.
wait_for_queue() {
    local t
    for ((t = 0; t < wait_limit; ++t)); do
        [[ -z $(squeue -h -o %i) ]] && return 0
        sleep 1
    done
    echo "$name: jobs still queued after ${wait_limit}s:" >&2
    squeue >&2
    exit 1
}
job_field() { scontrol -o show job "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
# The runs with a line of this kind in the solver log, sorted, on one line.
runs_with() { awk -v what="$1" '$1 == what { print $2 }' "$work/solver.log" | sort | tr '\n' ' ' | sed 's/ $//'; }
# Intervals of the runs given, one "start end" per line, by start.
intervals() {
    awk -v runs=" $* " 'index(runs, " " $2 " ") && $1 == "start" { s[$2] = $3 }
        index(runs, " " $2 " ") && $1 == "end" { print s[$2], $3 }' "$work/solver.log" | sort -n
}
# No interval begins before the one before it has ended.
one_at_a_time() { intervals "$@" | awk 'NR > 1 && $1 < end { bad = 1 } { end = $2 } END { exit bad }'; }

# Each run's last line of a kind in the solver log, and its time.
time_of() { awk -v what="$1" -v run="$2" '$1 == what && $2 == run { print $3 }' "$work/solver.log" | tail -n 1; }
# The follow-up run $1 last started after its base run $2 last ended.
follows() {
    local start end
    start=$(time_of start "$1")
    end=$(time_of end "$2")
    if [[ -z $start || -z $end ]] || ((start <= end)); then
        fail "$1 started at ${start:-never}, its base run $2 ended at ${end:-never}"
    fi
}
# The job arrays a submission's output names, in order.
arrays_of() { sed -nE 's/^job array ([0-9]+): .*/\1/p' "$1"; }

# --- Study C, first on the cluster (its jobs get the first ids), one run
# and its follow-up, the base run's time limit one second.
runs_c=$work/study-c
mkdir "$runs_c"
echo "heel,set,speed,yaw,dkeel,drudr
0,1,6,0,0,0" >"$work/one-row.csv"
"$program" -C "$runs_c" --matrix="$work/one-row.csv" --slurm --slurm-option=--partition=check \
    --slurm-base-option=--time=0:01 "$deck"
submit_c() { (cd "$work/elsewhere" && PATH="$work/bin:$PATH" SOLVER_SLEEP=120 bash "$runs_c/sample.slurm" "$@"); }
submit_c >"$work/submit-c.out"
mapfile -t arrays_c < <(arrays_of "$work/submit-c.out")

# --- sbatch sample.slurm: the script, run as a batch job from slurmd's
# spool, submits nothing and says so in the job's output.
batch=$(cd "$work/elsewhere" && sbatch --parsable --partition=check "$runs_c/sample.slurm")
for ((t = 0; t < wait_limit * 5; ++t)); do
    [[ $(squeue -h -j "$batch" -o %T 2>/dev/null) == @(|COMPLETED|FAILED) ]] && break
    sleep 0.2
done
[[ $(job_field "$batch" JobState) == FAILED ]] || fail "sbatch sample.slurm ended $(job_field "$batch" JobState)"
grep -q 'Run it on a login node: bash sample.slurm' "$work/elsewhere/slurm-$batch.out" ||
    fail "sbatch sample.slurm said: $(cat "$work/elsewhere/slurm-$batch.out")"
[[ $(wc -l <"$runs_c/sample.slurm.jobs") == 2 && -z $(find "$work/spool" "$work/elsewhere" -name 'sample.slurm.jobs') ]] ||
    fail "sbatch sample.slurm submitted runs"
echo "$name: sbatch sample.slurm submits nothing: $(cat "$work/elsewhere/slurm-$batch.out")"

# --- Study A, in a run set directory whose name ends in a newline.
runs_a=$work/$'study a\n'
mkdir "$runs_a"
run_set=$(cd "$runs_a" && pwd -P && echo .)
run_set=${run_set%$'\n.'}
"$program" -C "$runs_a" --slurm --max-running=1 --slurm-option=--partition=check \
    --slurm-base-option=--comment=base-only --slurm-follow-up-option=--time=10 "$deck"
[[ -x $runs_a/sample.slurm ]] || { echo "$name: sample.slurm is not executable" >&2; exit 1; }
submit_a() { (cd "$work/elsewhere" && PATH="$work/bin:$PATH" FAIL_ONCE='r10a00 w20a00' "$runs_a/sample.slurm" "$@"); }
# Study C's base run has started; its end never comes.
: >"$work/solver.log"
submit_a >"$work/submit.out"
cat "$work/submit.out"
mapfile -t arrays < <(arrays_of "$work/submit.out")
((${#arrays[@]} == 2)) || { echo "$name: expected two job arrays" >&2; exit 1; }
base_job=${arrays[0]}
follow_up_job=${arrays[1]}

# Called again at once, while the first submission is queued or running.
if again=$(submit_a 2>&1); then fail "a second plain submission while queued went in: $again"; fi
[[ $again == "sample.slurm: 12 tasks of the study are queued or running; nothing submitted"* ]] ||
    fail "a second plain submission while queued said: $again"
again=$(submit_a --unfinished)
[[ $again == "sample.slurm: every run has finished or is queued or running; nothing submitted" ]] ||
    fail "--unfinished while queued said: $again"
status=$(submit_a --status)
grep -qv -e ' queued (job ' -e ' running (job ' -e '^12 runs: ' <<<"$status" &&
    fail "--status while queued: $status"

wait_for_queue
echo "$name: study A's first submission has ended"

expected_runs="r00a00 r10a00 r10r01 r10r02 r10r03 r20a00 r20r01 r20r02 r20r03 w00a00 w20a00"
[[ $(runs_with start) == "$expected_runs" ]] || fail "runs started: $(runs_with start); expected: $expected_runs"
[[ $(runs_with end) == "$expected_runs" ]] || fail "runs ended: $(runs_with end)"
awk -v dir="$(printf %s "$run_set" | od -An -tx1 | tr -d ' \n')" '$1 == "start" && $4 != dir { bad = 1 } END { exit bad }' "$work/solver.log" ||
    fail "a run started outside $run_set"
one_at_a_time r00a00 r10a00 r10r01 r10r02 r10r03 r20a00 r20r01 r20r02 r20r03 ||
    fail "two base runs ran at once with --max-running=1: $(intervals r00a00 r10a00 r10r01 r10r02 r10r03 r20a00 r20r01 r20r02 r20r03)"
one_at_a_time w00a00 w20a00 || fail "two follow-up runs ran at once with --max-running=1"
follows w00a00 r00a00
follows w20a00 r20a00

# Slurm's record: the failed base task kept the solver's status, its
# follow-up (task 1) was cancelled, the base-only option is on base jobs only.
[[ $(job_field "${base_job}_1" JobState) == FAILED ]] || fail "base task of r10a00 did not fail"
[[ $(job_field "${base_job}_1" ExitCode) == 3:0 ]] ||
    fail "base task of r10a00 has exit code $(job_field "${base_job}_1" ExitCode), not the solver's 3:0"
[[ $(job_field "${follow_up_job}_1" JobState) == CANCELLED ]] ||
    fail "follow-up w10a00 is $(job_field "${follow_up_job}_1" JobState), not CANCELLED"
[[ $(job_field "${follow_up_job}_1" Reason) == DependencyNeverSatisfied ]] ||
    fail "follow-up w10a00 ended for $(job_field "${follow_up_job}_1" Reason)"
for task in "${base_job}"_{0,5,8} "${follow_up_job}"_{0,5}; do
    [[ $(job_field "$task" Partition) == check ]] || fail "task $task ran outside partition check"
done
for task in "${base_job}"_{0,5,8}; do
    [[ $(job_field "$task" Comment) == base-only ]] || fail "base task $task has comment $(job_field "$task" Comment)"
    [[ $(job_field "$task" TimeLimit) == UNLIMITED ]] || fail "base task $task has time limit $(job_field "$task" TimeLimit)"
done
for task in "${follow_up_job}"_{0,5}; do
    [[ $(job_field "$task" Comment) != base-only ]] || fail "follow-up task $task has the base runs' comment"
    [[ $(job_field "$task" TimeLimit) == 00:10:00 ]] || fail "follow-up task $task has time limit $(job_field "$task" TimeLimit)"
done

status=$(submit_a --status)
expected_status="r00a00 finished (job ${base_job}_0)
w00a00 finished (job ${follow_up_job}_0)
r10a00 failed with exit status 3 (job ${base_job}_1)
w10a00 not finished (job ${follow_up_job}_1: cancelled)
r10r01 finished (job ${base_job}_2)
r10r02 finished (job ${base_job}_3)
r10r03 finished (job ${base_job}_4)
r20a00 finished (job ${base_job}_5)
w20a00 failed with exit status 3 (job ${follow_up_job}_5)
r20r01 finished (job ${base_job}_6)
r20r02 finished (job ${base_job}_7)
r20r03 finished (job ${base_job}_8)
12 runs: 9 finished, 2 failed, 1 not finished, 0 queued, 0 running"
[[ $status == "$expected_status" ]] || fail "--status after the first submission:
$status"

submit_a --unfinished >"$work/unfinished.out"
cat "$work/unfinished.out"
mapfile -t arrays < <(arrays_of "$work/unfinished.out")
expected_unfinished="job array ${arrays[0]-}: 1 base run, r10a00
job array ${arrays[1]-}: 1 follow-up run, w10a00, after its base run in job array ${arrays[0]-}
job array ${arrays[2]-}: 1 follow-up run, w20a00, whose base run has finished"
[[ $(<"$work/unfinished.out") == "$expected_unfinished" ]] || fail "--unfinished submitted something else"
wait_for_queue
[[ $(runs_with start) == "r00a00 r10a00 r10a00 r10r01 r10r02 r10r03 r20a00 r20r01 r20r02 r20r03 w00a00 w10a00 w20a00 w20a00" ]] ||
    fail "runs started after --unfinished: $(runs_with start)"
follows w10a00 r10a00
status=$(submit_a --status)
[[ $(tail -n 1 <<<"$status") == "12 runs: 12 finished, 0 failed, 0 not finished, 0 queued, 0 running" ]] ||
    fail "--status after --unfinished:
$status"
again=$(submit_a --unfinished)
[[ $again == "sample.slurm: every run has finished; nothing submitted" ]] || fail "--unfinished at the end said: $again"

# The log of r10a00 holds both attempts, each naming its Slurm file.
mapfile -t log < <(grep -v '^solver output of r10a00$' "$runs_a/r10a00.log")
[[ ${#log[@]} == 4 && ${log[0]} == *"r10a00 started as job ${base_job}_1 on "*"slurm-${base_job}_1.out" &&
    ${log[1]} == "sample.slurm: r10a00 ended with exit status 3 at "* &&
    ${log[2]} == *"r10a00 started as job ${arrays[0]-}_0 on "* &&
    ${log[3]} == "sample.slurm: r10a00 ended with exit status 0 at "* ]] || fail "log of r10a00: $(cat "$runs_a/r10a00.log")"
[[ $(grep -c '^solver output of r10a00$' "$runs_a/r10a00.log") == 2 ]] || fail "the solver's output is not in r10a00.log"
[[ -e "$runs_a/slurm-${base_job}_1.out" ]] || fail "no Slurm file slurm-${base_job}_1.out"
echo "$name: study A: failed runs and their follow-ups submitted again with --unfinished, all 12 runs finished (${SECONDS}s)"

# --- Study C, its time limit passed: r00a00 ended at it, w00a00 was
# cancelled for it.
wait_for_queue
status=$(submit_c --status)
expected_status="r00a00 not finished (job ${arrays_c[0]}_0: time limit)
w00a00 not finished (job ${arrays_c[1]}_0: cancelled)
2 runs: 0 finished, 0 failed, 2 not finished, 0 queued, 0 running"
[[ $status == "$expected_status" ]] || fail "study C's --status:
$status"
echo "$name: study C: $(tr '\n' ';' <<<"$status") (${SECONDS}s)"

# --- Study B, in a directory named with %, blanks, quotes and $, its deck
# changed while its first submission runs.
# shellcheck disable=SC2016 # a $ in the name, on purpose
runs_b=$work/'run%20set "b" $HOME'\''s 100%'
mkdir "$runs_b"
sed 's/^Study A: hull/Study B: hull/' "$deck" >"$work/deck-b"
sed 's/^Study A: hull/Study B, changed: hull/' "$deck" >"$work/deck-b2"
"$program" -C "$runs_b" --slurm --slurm-option=--partition=check "$work/deck-b"
submit_b() { (cd "$work/elsewhere" && PATH="$work/bin:$PATH" SOLVER_SLEEP=${SOLVER_SLEEP:-1} "$runs_b/sample.slurm" "$@"); }
: >"$work/solver.log"
SOLVER_SLEEP=2 submit_b >"$work/submit-b.out"
cat "$work/submit-b.out"
for _ in $(seq 100); do
    [[ -s $work/solver.log ]] && break
    sleep 0.1
done
"$program" -C "$runs_b" --slurm --slurm-option=--partition=check "$work/deck-b2" 2>"$work/rewrite.err"
[[ $(<"$work/rewrite.err") == "casegen: warning: sample.slurm.jobs lists 12 tasks without an outcome, which may still be queued or running: see bash sample.slurm --status, and --cancel" ]] ||
    fail "rewriting study B while it runs said: $(<"$work/rewrite.err")"
wait_for_queue
rounds=0
while [[ $(submit_b --unfinished | tee "$work/unfinished-b.out") != "sample.slurm: every run has finished; nothing submitted" ]]; do
    cat "$work/unfinished-b.out"
    rounds=$((rounds + 1))
    ((rounds <= 3)) || { fail "study B still unfinished after 3 rounds of --unfinished"; break; }
    wait_for_queue
done
follows w00a00 r00a00
follows w10a00 r10a00
follows w20a00 r20a00
for pair in w00a00:r00a00 w10a00:r10a00 w20a00:r20a00; do
    read -r base_job_of < <(sed -n 's/.* job=\([^ ]*\) .*/\1/p' "$runs_b/${pair#*:}.outcome")
    grep -q " base-job=$base_job_of " "$runs_b/${pair%:*}.outcome" ||
        fail "${pair%:*} did not continue from its base run's result: $(cat "$runs_b/${pair%:*}.outcome")"
done
[[ $(submit_b --status | tail -n 1) == "12 runs: 12 finished, 0 failed, 0 not finished, 0 queued, 0 running" ]] ||
    fail "study B after --unfinished: $(submit_b --status)"
grep -q 'Study B, changed' "$runs_b/r00a00.dat" || fail "study B's runs are not the changed deck's"
echo "$name: study B, rewritten while it ran, finished after $rounds round(s) of --unfinished (${SECONDS}s)"

# Submitted again and cancelled while it runs.
SOLVER_SLEEP=60 submit_b >/dev/null
for _ in $(seq 100); do
    [[ $(submit_b --status) == *" running (job "* ]] && break
    sleep 0.1
done
cancelled=$(submit_b --cancel)
[[ $cancelled == "sample.slurm: cancelled 12 queued or running tasks" ]] || fail "--cancel said: $cancelled"
wait_for_queue
status=$(submit_b --status)
[[ $(grep -c ': cancelled)$' <<<"$status") == 12 && $(tail -n 1 <<<"$status") == "12 runs: 0 finished, 0 failed, 12 not finished, 0 queued, 0 running" ]] ||
    fail "study B after --cancel:
$status"

# --- A 45-run matrix on a cluster whose arrays end at task id 19.
if sbatch --array=0-20 --partition=check --wrap=true >/dev/null 2>"$work/refused.err"; then
    fail "the cluster took --array=0-20 although MaxArraySize is 20"
else
    echo "$name: the cluster refuses --array=0-20: $(<"$work/refused.err")"
fi
{
    echo "heel,set,speed,yaw,dkeel,drudr"
    for heel in 0 10 20; do
        for set in $(seq 14); do echo "$heel,$set,$((set % 3 + 6)),0,0,0"; done
    done
} >"$work/matrix.csv"
: >"$work/solver.log"
"$program" -C "$work/matrix-runs" --matrix="$work/matrix.csv" --slurm --slurm-option=--partition=check "$deck"
(cd "$work/elsewhere" && PATH="$work/bin:$PATH" SOLVER_SLEEP=0 "$work/matrix-runs/sample.slurm") >"$work/matrix.out"
cat "$work/matrix.out"
wait_for_queue
mapfile -t arrays < <(arrays_of "$work/matrix.out")
((${#arrays[@]} == 5)) || fail "expected 5 job arrays for 42 base and 3 follow-up runs, not ${#arrays[@]}"
for job in "${arrays[@]}"; do
    ids=$(scontrol -o show job "$job" | tr ' ' '\n' | sed -n 's/^ArrayTaskId=//p' | sort -n | tail -n 1)
    ((ids <= 19)) || fail "job array $job has task id $ids"
done
started=$(awk '$1 == "start" { print $2 }' "$work/solver.log" | sort | uniq -c | awk '$1 == 1' | wc -l)
((started == 45)) || fail "$started of 45 runs started once: $(runs_with start)"
status=$(cd "$work/elsewhere" && "$work/matrix-runs/sample.slurm" --status | tail -n 1)
[[ $status == "45 runs: 45 finished, 0 failed, 0 not finished, 0 queued, 0 running" ]] || fail "matrix: $status"

# --- slurmctld restarts without its state: job ids start again, and an
# unrelated job gets study C's base job id.
entry=${daemons[1]}
kill -TERM "${entry#* }"
wait "${entry#* }" 2>/dev/null || true
rm -rf "${work:?}"/state/*
slurmctld -D -f "$SLURM_CONF" >/dev/null 2>&1 &
daemons[1]="slurmctld $!"
for _ in $(seq 300); do
    [[ $(sinfo -h -n "$node" -o %T 2>/dev/null) == idle ]] && break
    sleep 0.1
done
for _ in $(seq "${arrays_c[0]}"); do
    other=$(cd "$work/elsewhere" && sbatch --parsable --partition=check --hold --array=0 --job-name=other --wrap='sleep 60')
done
[[ $other == "${arrays_c[0]}" ]] || fail "after the restart, job id $other, not study C's ${arrays_c[0]}"
status=$(submit_c --status)
[[ $(head -n 1 <<<"$status") == "r00a00 not finished (job ${arrays_c[0]}_0: time limit)" ]] ||
    fail "study C's --status with its job id reused:
$status"
submit_c --unfinished >"$work/unfinished-c.out"
[[ $(wc -l <"$work/unfinished-c.out") == 2 ]] || fail "study C's --unfinished with its job id reused: $(cat "$work/unfinished-c.out")"
scancel --quiet --name=other
echo "$name: a reused job id is not taken for the study's (${SECONDS}s)"

# --- The README's tour as pasted, its Slurm block (partition long) with it;
# it needs no empty queue, so study C's last submission may still run.
if ! CASEGEN_README_SLURM=1 bash tests/docs/readme_tour_runs.sh "$PWD" "$program" >"$work/readme.out" 2>&1; then
    fail "the README's tour: $(cat "$work/readme.out")"
fi
grep -q 'skipped the Slurm block' "$work/readme.out" && fail "the README's tour skipped its Slurm block"
echo "$name: $(tail -n 1 "$work/readme.out") (${SECONDS}s)"

if ((failures > 0)); then
    echo "$name: solver log:" >&2
    cat "$work/solver.log" >&2
    exit 1
fi
echo "$name: arrays of up to 20 tasks for 45 runs, each run started once (${SECONDS}s)"
