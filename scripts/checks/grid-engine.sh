#!/usr/bin/env bash
# The generated sample.sge on a real one-node Grid Engine: starts sge_qmaster
# and sge_execd from Debian's packages with a cell of their own in a scratch
# directory (classic spooling, their ports on 127.0.0.1, the scheduler and
# accounting every second) and a stand-in solver on the PATH
# that logs the start and end of each run. Each case as a user meets it:
# Study C (one run and its follow-up), with a base time limit of one second
# (-l h_rt=1): r00a00 ends at its time limit, w00a00 finds no result of it and
# does not start, and --status says so.
# `qsub sample.sge` runs the script as a job: it submits nothing and says so
# in the job's output.
# Study A (examples/study-a.deck, 12 runs), with --max-running=2 (-tc 2), a
# base-only option and the solver given by --solver after a --task-setup
# line; the solver fails r10a00 and w20a00 on their first attempt. Checks: a
# second plain submission and --unfinished while the first is queued submit
# nothing; never three tasks of one array at once; every follow-up after its
# base run; w10a00 does not start; the base-only option on base jobs only;
# --status tells exactly that; --unfinished submits exactly the three left,
# after which every run has finished.
# Study B, in a directory named with %, blanks, quotes and $: rewritten while
# its first submission runs (casegen warns); --unfinished until nothing is
# left; then a plain submission, --cancel while it runs (follow-ups first),
# and --status gives "cancelled" for every run.
# A 14-run matrix once the cluster's array jobs hold at most 5 tasks
# (max_aj_tasks): every run starts once, every follow-up after its base run.
# Stops the daemons it started by their process ids. Skips when not run as
# root.
#   CASEGEN_RELEASE_DIR  build of the program (default build/release)
#   CASEGEN_SGE_WAIT     seconds to wait for the jobs of one submission (default 180)
set -euo pipefail
cd "$(dirname "$0")/../.."
name=grid-engine

if [[ $(id -u) -ne 0 ]]; then
    echo "$name: skipped: starting sge_qmaster and sge_execd for root's jobs needs root"
    exit 0
fi
for tool in sge_qmaster sge_execd qsub qstat qacct qdel qconf; do
    command -v "$tool" >/dev/null ||
        { echo "$name: $tool not found (scripts/setup-deps.sh installs it)" >&2; exit 1; }
done
sge_lib=/usr/lib/gridengine
program=$(realpath "${CASEGEN_RELEASE_DIR:-build/release}/src/casegen")
[[ -x $program ]] || { echo "$name: no program at $program" >&2; exit 1; }
deck=$(realpath examples/study-a.deck)
wait_limit=${CASEGEN_SGE_WAIT:-180}

work=$(mktemp -d /tmp/casegen-sge-XXXXXX)
chmod 755 "$work"
mkdir -p "$work"/{qmaster,execd,bin,elsewhere,matrix-runs}
host=$(hostname)
export SGE_ROOT=$work/root SGE_CELL=check
common=$SGE_ROOT/$SGE_CELL/common
mkdir -p "$common"
for dir in bin lib utilbin util; do ln -s "/var/lib/gridengine/$dir" "$SGE_ROOT/$dir"; done

# The daemons write their process ids; both leave the foreground at once.
stop_daemons() {
    local file pid
    timeout 10 qdel -u root >/dev/null 2>&1 || true
    for file in "$work"/execd/*/execd.pid "$work/qmaster/qmaster.pid"; do
        [[ -s $file ]] || continue
        pid=$(<"$file")
        kill -TERM "$pid" 2>/dev/null || continue
        for _ in $(seq 300); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            echo "$name: $file's process $pid did not stop; killing it" >&2
            kill -KILL "$pid" 2>/dev/null || true
        fi
    done
}
cleanup() {
    local status=$?
    stop_daemons
    if ((status != 0)); then
        for log in "$work"/qmaster/messages "$work"/execd/*/messages; do
            [[ -s $log ]] || continue
            echo "--- last lines of $log"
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
export SGE_QMASTER_PORT=$port SGE_EXECD_PORT=$((port + 1))

# The cell: classic spooling in the scratch directory, no admin user (root
# runs the daemons), and this host known as localhost, as 127.0.0.1
# resolves.
cat >"$common/bootstrap" <<CONF
admin_user              none
default_domain          none
ignore_fqdn             true
spooling_method         classic
spooling_lib            libspoolc
spooling_params         $common;$work/qmaster
binary_path             /usr/sbin
qmaster_spool_dir       $work/qmaster
security_mode           none
listener_threads        2
worker_threads          2
scheduler_threads       1
CONF
echo "$host" >"$common/act_qmaster"
echo "$host localhost" >"$common/host_aliases"
# Root's jobs run (min_uid 0); accounting reaches qacct within a second.
sed -e "s#^execd_spool_dir .*#execd_spool_dir $work/execd#" -e 's/^min_uid .*/min_uid 0/' \
    -e 's/^min_gid .*/min_gid 0/' -e 's/flush_time=[0-9:]*/flush_time=00:00:01/' \
    -e 's/^load_report_time .*/load_report_time 00:00:01/' \
    /usr/share/gridengine/default-configuration >"$work/configuration"
"$sge_lib/spooldefaults" configuration "$work/configuration" >/dev/null
"$sge_lib/spooldefaults" complexes /usr/share/gridengine/util/resources/centry >/dev/null
"$sge_lib/spooldefaults" usersets /usr/share/gridengine/util/resources/usersets >/dev/null
"$sge_lib/spooldefaults" managers root >/dev/null
"$sge_lib/spooldefaults" adminhosts "$host" >/dev/null

sge_qmaster >"$work/qmaster.out" 2>&1
for _ in $(seq 300); do
    qconf -sh >/dev/null 2>&1 && break
    sleep 0.1
done
qconf -sh >/dev/null || { echo "$name: sge_qmaster did not start: $(cat "$work/qmaster.out")" >&2; exit 1; }
qconf -as "$host" >/dev/null
qconf -ssconf | sed -e 's/^schedule_interval .*/schedule_interval 0:0:1/' -e 's/^flush_submit_sec .*/flush_submit_sec 1/' \
    -e 's/^flush_finish_sec .*/flush_finish_sec 1/' -e 's/^job_load_adjustments .*/job_load_adjustments NONE/' \
    -e 's/^load_adjustment_decay_time .*/load_adjustment_decay_time 0:0:0/' >"$work/scheduler"
qconf -Msconf "$work/scheduler" >/dev/null
printf 'hostname %s\nload_scaling NONE\ncomplex_values NONE\nuser_lists NONE\nxuser_lists NONE\nprojects NONE\nxprojects NONE\nusage_scaling NONE\nreport_variables NONE\n' \
    "$host" >"$work/exechost"
qconf -Ae "$work/exechost" >/dev/null
sge_execd >"$work/execd.out" 2>&1
# A queue of 24 slots that runs a job script by its #! line.
cat >"$work/queue" <<CONF
qname check.q
hostlist $host
seq_no 0
load_thresholds NONE
suspend_thresholds NONE
nsuspend 1
suspend_interval 00:05:00
priority 0
min_cpu_interval 00:05:00
processors UNDEFINED
qtype BATCH INTERACTIVE
ckpt_list NONE
pe_list NONE
rerun FALSE
slots 24
tmpdir /tmp
shell /bin/bash
prolog NONE
epilog NONE
shell_start_mode unix_behavior
starter_method NONE
suspend_method NONE
resume_method NONE
terminate_method NONE
notify 00:00:60
owner_list NONE
user_lists NONE
xuser_lists NONE
subordinate_list NONE
complex_values NONE
projects NONE
xprojects NONE
calendar NONE
initial_state default
s_rt INFINITY
h_rt INFINITY
s_cpu INFINITY
h_cpu INFINITY
s_fsize INFINITY
h_fsize INFINITY
s_data INFINITY
h_data INFINITY
s_stack INFINITY
h_stack INFINITY
s_core INFINITY
h_core INFINITY
s_rss INFINITY
h_rss INFINITY
s_vmem INFINITY
h_vmem INFINITY
CONF
qconf -Aq "$work/queue" >/dev/null
# Its queue instance is ready once it has no state (au: alarm, unknown).
for _ in $(seq 300); do
    [[ $(qstat -f -q check.q 2>/dev/null | awk '/^check\.q@/ { print NF }') == 5 ]] && break
    sleep 0.2
done
[[ $(qstat -f -q check.q 2>/dev/null | awk '/^check\.q@/ { print NF }') == 5 ]] ||
    { echo "$name: the queue did not come up: $(qstat -f)" >&2; exit 1; }
echo "$name: one-node Grid Engine up (sge_qmaster on port $SGE_QMASTER_PORT, ${SECONDS}s)"

# The stand-in solver, started through --solver with a word of its own after
# a --task-setup line: one line when a run starts and one when it ends, with
# nanoseconds since the epoch, the directory it ran in (hexadecimal) and
# CASEGEN_KIND, which the base runs' option sets; a run named in FAIL_ONCE
# fails with status 3 on its first attempt. It sleeps SOLVER_SLEEP seconds,
# and 8 more for the runs named in SLOW_RUNS.
cat >"$work/bin/velkor-run" <<STUB
#!/bin/bash
[[ \$1 == --version=3.2 && \$SETUP_DONE == yes ]] || { echo "wrong call: \$* (\$SETUP_DONE)"; exit 9; }
shift
echo "start \$1 \$(date +%s%N) \$(printf %s "\$PWD" | od -An -tx1 | tr -d ' \n') \${CASEGEN_KIND:-none}" >>"$work/solver.log"
echo "solver output of \$1"
sleep "\${SOLVER_SLEEP:-0.5}"
[[ " \${SLOW_RUNS:-} " != *" \$1 "* ]] || sleep 8
status=0
if [[ " \${FAIL_ONCE:-} " == *" \$1 "* && ! -e $work/failed-\$1 ]]; then
    touch "$work/failed-\$1"
    status=3
fi
echo "end \$1 \$(date +%s%N) \$status" >>"$work/solver.log"
exit \$status
STUB
chmod +x "$work/bin/velkor-run"
solver_options=(--solver='velkor-run --version=3.2' --task-setup='export SETUP_DONE=yes')

failures=0
fail() {
    echo "$name: $*" >&2
    failures=$((failures + 1))
}
# Waits until Grid Engine holds no job.
wait_for_queue() {
    local t
    for ((t = 0; t < wait_limit * 4; ++t)); do
        [[ -z $(qstat -u root) ]] && return 0
        sleep 0.25
    done
    echo "$name: jobs still queued after ${wait_limit}s:" >&2
    qstat -u root >&2
    exit 1
}
runs_with() { awk -v what="$1" '$1 == what { print $2 }' "$work/solver.log" | sort | tr '\n' ' ' | sed 's/ $//'; }
intervals() {
    awk -v runs=" $* " 'index(runs, " " $2 " ") && $1 == "start" { s[$2] = $3 }
        index(runs, " " $2 " ") && $1 == "end" { print s[$2], $3 }' "$work/solver.log" | sort -n
}
# The most of the runs given that ran at once.
most_at_once() {
    intervals "$@" | awk '{ print $1, 1; print $2, -1 }' | sort -n -k1,1 -k2,2n |
        awk '{ n += $2; if (n > most) most = n } END { print most + 0 }'
}
time_of() { awk -v what="$1" -v run="$2" '$1 == what && $2 == run { print $3 }' "$work/solver.log" | tail -n 1; }
follows() {
    local start end
    start=$(time_of start "$1")
    end=$(time_of end "$2")
    if [[ -z $start || -z $end ]] || ((start <= end)); then
        fail "$1 started at ${start:-never}, its base run $2 ended at ${end:-never}"
    fi
}
arrays_of() { sed -nE 's/^array job ([0-9]+): .*/\1/p' "$1"; }

# --- Study C, one run and its follow-up, the base run's time limit one second.
runs_c=$work/study-c
mkdir "$runs_c"
printf 'heel,set,speed,yaw,dkeel,drudr\n0,1,6,0,0,0\n' >"$work/one-row.csv"
"$program" -C "$runs_c" --matrix="$work/one-row.csv" --sge "${solver_options[@]}" \
    --sge-base-option='-l h_rt=1' "$deck"
submit_c() { (cd "$work/elsewhere" && PATH="$work/bin:$PATH" SOLVER_SLEEP=60 bash "$runs_c/sample.sge" "$@"); }
submit_c >"$work/submit-c.out"
mapfile -t arrays_c < <(arrays_of "$work/submit-c.out")

# --- qsub sample.sge: the script, run as a job from the spool directory,
# submits nothing and says so in the job's output.
batch=$(cd "$work/elsewhere" && qsub -terse -cwd -j y -o "$work/elsewhere/batch.out" "$runs_c/sample.sge")
for ((t = 0; t < wait_limit * 4; ++t)); do
    [[ -s $work/elsewhere/batch.out ]] && ! qstat -j "$batch" >/dev/null 2>&1 && break
    sleep 0.25
done
grep -q 'Run it on a submit host: bash sample.sge' "$work/elsewhere/batch.out" ||
    fail "qsub sample.sge said: $(cat "$work/elsewhere/batch.out")"
[[ $(wc -l <"$runs_c/sample.sge.jobs") == 2 ]] || fail "qsub sample.sge submitted runs"
echo "$name: qsub sample.sge submits nothing: $(cat "$work/elsewhere/batch.out")"

# --- Study A, -tc 2, the base runs' own option.
runs_a=$work/study-a
mkdir "$runs_a"
"$program" -C "$runs_a" --sge --max-running=2 "${solver_options[@]}" --sge-option='-q check.q' \
    --sge-base-option='-v CASEGEN_KIND=base' "$deck"
# Its first two runs slow, so that the calls below meet the first
# submission queued or running and nothing failed yet.
submit_a() {
    (cd "$work/elsewhere" && PATH="$work/bin:$PATH" FAIL_ONCE='r10a00 w20a00' SLOW_RUNS='r00a00 r10a00' bash "$runs_a/sample.sge" "$@")
}
: >"$work/solver.log"
submit_a >"$work/submit.out"
cat "$work/submit.out"
mapfile -t arrays < <(arrays_of "$work/submit.out")
((${#arrays[@]} == 2)) || { echo "$name: expected two array jobs" >&2; exit 1; }
again=$(submit_a --unfinished)
[[ $again == "sample.sge: every run has finished or is queued or running; nothing submitted" ]] ||
    fail "--unfinished while queued said: $again"
if again=$(submit_a 2>&1); then fail "a second plain submission while queued went in: $again"; fi
[[ $again == "sample.sge: "[0-9]*" tasks of the study are queued or running; nothing submitted"* ]] ||
    fail "a second plain submission while queued said: $again"
wait_for_queue
echo "$name: study A's first submission has ended (${SECONDS}s)"
[[ $(runs_with start) == "r00a00 r10a00 r10r01 r10r02 r10r03 r20a00 r20r01 r20r02 r20r03 w00a00 w20a00" ]] ||
    fail "runs started: $(runs_with start)"
most=$(most_at_once r00a00 r10a00 r10r01 r10r02 r10r03 r20a00 r20r01 r20r02 r20r03)
((most == 2)) || fail "$most base runs ran at once with --max-running=2"
follows w00a00 r00a00
follows w20a00 r20a00
[[ $(awk '$1 == "start" && $2 ~ /^r/ && $5 != "base"' "$work/solver.log") == "" ]] || fail "a base run without its option"
[[ $(awk '$1 == "start" && $2 ~ /^w/ && $5 != "none"' "$work/solver.log") == "" ]] || fail "a follow-up run with the base runs' option"
base_job=${arrays[0]}
follow_up_job=${arrays[1]}
status=$(submit_a --status)
expected_status="r00a00 finished (job $base_job.1)
w00a00 finished (job $follow_up_job.1)
r10a00 failed with exit status 3 (job $base_job.2)
w10a00 not finished (job $follow_up_job.2: not started: its base run r10a00 has no result for its current input)
r10r01 finished (job $base_job.3)
r10r02 finished (job $base_job.4)
r10r03 finished (job $base_job.5)
r20a00 finished (job $base_job.6)
w20a00 failed with exit status 3 (job $follow_up_job.6)
r20r01 finished (job $base_job.7)
r20r02 finished (job $base_job.8)
r20r03 finished (job $base_job.9)
12 runs: 9 finished, 2 failed, 1 not finished, 0 queued, 0 running"
[[ $status == "$expected_status" ]] || fail "--status after the first submission:
$status"
submit_a --unfinished >"$work/unfinished.out"
cat "$work/unfinished.out"
mapfile -t arrays < <(arrays_of "$work/unfinished.out")
expected_unfinished="array job ${arrays[0]-}: 1 base run, r10a00
array job ${arrays[1]-}: 1 follow-up run, w10a00, after its base run in array job ${arrays[0]-}
array job ${arrays[2]-}: 1 follow-up run, w20a00, whose base run has finished"
[[ $(<"$work/unfinished.out") == "$expected_unfinished" ]] || fail "--unfinished submitted something else"
wait_for_queue
follows w10a00 r10a00
[[ $(submit_a --status | tail -n 1) == "12 runs: 12 finished, 0 failed, 0 not finished, 0 queued, 0 running" ]] ||
    fail "--status after --unfinished: $(submit_a --status)"
again=$(submit_a --unfinished)
[[ $again == "sample.sge: every run has finished; nothing submitted" ]] || fail "--unfinished at the end said: $again"
echo "$name: study A: failed runs and their follow-ups submitted again with --unfinished, all 12 runs finished (${SECONDS}s)"

# --- Study C: its time limit passed.
status=$(submit_c --status)
expected_status="r00a00 not finished (job ${arrays_c[0]}.1: time limit)
w00a00 not finished (job ${arrays_c[1]}.1: not started: its base run r00a00 has no result for its current input)
2 runs: 0 finished, 0 failed, 2 not finished, 0 queued, 0 running"
[[ $status == "$expected_status" ]] || fail "study C's --status:
$status"
echo "$name: study C: $(tr '\n' ';' <<<"$status") (${SECONDS}s)"

# --- Study B, in a directory named with %, blanks, quotes and $, rewritten
# while its first submission runs.
# shellcheck disable=SC2016 # a $ in the name, on purpose
runs_b=$work/'run%20set "b" $HOME'\''s 100%'
mkdir "$runs_b"
sed 's/^Study A: hull/Study B: hull/' "$deck" >"$work/deck-b"
sed 's/^Study A: hull/Study B, changed: hull/' "$deck" >"$work/deck-b2"
"$program" -C "$runs_b" --sge "${solver_options[@]}" "$work/deck-b"
submit_b() { (cd "$work/elsewhere" && PATH="$work/bin:$PATH" SOLVER_SLEEP=${SOLVER_SLEEP:-0.5} bash "$runs_b/sample.sge" "$@"); }
: >"$work/solver.log"
SOLVER_SLEEP=2 submit_b >"$work/submit-b.out"
for _ in $(seq 200); do
    [[ -s $work/solver.log ]] && break
    sleep 0.1
done
"$program" -C "$runs_b" --sge "${solver_options[@]}" "$work/deck-b2" 2>"$work/rewrite.err"
[[ $(<"$work/rewrite.err") == "casegen: warning: sample.sge.jobs lists 12 tasks without an outcome, which may still be queued or running: see bash sample.sge --status, and --cancel" ]] ||
    fail "rewriting study B while it runs said: $(<"$work/rewrite.err")"
wait_for_queue
rounds=0
while [[ $(submit_b --unfinished | tee "$work/unfinished-b.out") != "sample.sge: every run has finished; nothing submitted" ]]; do
    rounds=$((rounds + 1))
    ((rounds <= 3)) || { fail "study B still unfinished after 3 rounds of --unfinished"; break; }
    wait_for_queue
done
for pair in w00a00:r00a00 w10a00:r10a00 w20a00:r20a00; do
    follows "${pair%:*}" "${pair#*:}"
    read -r base_job_of < <(sed -n 's/.* job=\([^ ]*\) .*/\1/p' "$runs_b/${pair#*:}.outcome")
    grep -q " base-job=$base_job_of " "$runs_b/${pair%:*}.outcome" ||
        fail "${pair%:*} did not continue from its base run's result: $(cat "$runs_b/${pair%:*}.outcome")"
done
grep -q 'Study B, changed' "$runs_b/r00a00.dat" || fail "study B's runs are not the changed deck's"
echo "$name: study B, rewritten while it ran, finished after $rounds round(s) of --unfinished (${SECONDS}s)"

# Submitted again and cancelled while it runs.
SOLVER_SLEEP=60 submit_b >/dev/null
for _ in $(seq 200); do
    [[ $(submit_b --status) == *" running (job "* ]] && break
    sleep 0.1
done
cancelled=$(submit_b --cancel)
[[ $cancelled == "sample.sge: cancelled 12 queued or running tasks" ]] || fail "--cancel said: $cancelled"
wait_for_queue
status=$(submit_b --status)
[[ $(grep -c ': cancelled)$' <<<"$status") == 12 && $(tail -n 1 <<<"$status") == "12 runs: 0 finished, 0 failed, 12 not finished, 0 queued, 0 running" ]] ||
    fail "study B after --cancel:
$status"
echo "$name: study B: --cancel while it ran (${SECONDS}s)"

# --- A 14-run matrix once array jobs hold at most 5 tasks.
# qconf -Mconf takes the configuration from a file named after it.
mkdir "$work/configuration-5"
qconf -sconf | sed 's/^max_aj_tasks .*/max_aj_tasks 5/' >"$work/configuration-5/global"
(cd "$work/configuration-5" && qconf -Mconf global >/dev/null 2>&1)
{
    echo "heel,set,speed,yaw,dkeel,drudr"
    for heel in 0 10; do
        for set in $(seq 6); do echo "$heel,$set,$((set % 3 + 6)),0,0,0"; done
    done
} >"$work/matrix.csv"
: >"$work/solver.log"
"$program" -C "$work/matrix-runs" --matrix="$work/matrix.csv" --sge "${solver_options[@]}" "$deck"
(cd "$work/elsewhere" && PATH="$work/bin:$PATH" SOLVER_SLEEP=0 bash "$work/matrix-runs/sample.sge") >"$work/matrix.out"
cat "$work/matrix.out"
if qsub -t 1-6 -o /dev/null -b y true >/dev/null 2>"$work/refused.err"; then
    fail "Grid Engine took -t 1-6 although max_aj_tasks is 5"
fi
wait_for_queue
mapfile -t arrays < <(arrays_of "$work/matrix.out")
((${#arrays[@]} == 5)) || fail "expected 5 array jobs for 12 base and 2 follow-up runs, not ${#arrays[@]}"
started=$(awk '$1 == "start" { print $2 }' "$work/solver.log" | sort | uniq -c | awk '$1 == 1' | wc -l)
((started == 14)) || fail "$started of 14 runs started once: $(runs_with start)"
follows w00a00 r00a00
follows w10a00 r10a00
status=$(cd "$work/elsewhere" && bash "$work/matrix-runs/sample.sge" --status | tail -n 1)
[[ $status == "14 runs: 14 finished, 0 failed, 0 not finished, 0 queued, 0 running" ]] || fail "matrix: $status"

if ((failures > 0)); then
    echo "$name: solver log:" >&2
    cat "$work/solver.log" >&2
    exit 1
fi
echo "$name: arrays of up to 5 tasks for 14 runs, each run started once (${SECONDS}s)"
