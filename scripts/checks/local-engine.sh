#!/usr/bin/env bash
# The generated sample.local on this machine, GNU make as the engine, with a
# stand-in solver on the PATH that logs the start and end of each run (in
# nanoseconds) and fails the runs named in FAIL_ONCE on their first attempt.
# Each case as a user meets it:
# Study A (examples/study-a.deck, 12 runs), started with -j 2 from another
# directory, the solver given by --solver after a --task-setup line; the
# solver fails r10a00 (a base run) and w20a00 (a follow-up) once. Checks: never
# more than 2 runs at once, every follow-up after its base run, w10a00 not
# started, --status tells exactly that, a second start while one runs starts
# nothing, --unfinished runs exactly the three left, after which all 12 have
# finished and a further --unfinished runs nothing.
# A 48-run study (a matrix of 45 base runs and 3 follow-ups) with -j 4 and
# --max-running=3, in a directory named with %, blanks, quotes and $: never
# more than 3 at once, every follow-up after its base run, --unfinished runs
# exactly the runs that failed.
# Ctrl-C in the middle of study A run again, the solver ending with status 0
# when interrupted: no run is marked finished that did not end on its own,
# --status says which were interrupted and which never started, and
# --unfinished finishes them. Last, --cancel from another shell stops a start.
#   CASEGEN_RELEASE_DIR  build of the program (default build/release)
set -euo pipefail
cd "$(dirname "$0")/../.."
name=local-engine

for tool in make flock setsid; do
    command -v "$tool" >/dev/null || { echo "$name: $tool not found (scripts/setup-deps.sh installs it)" >&2; exit 1; }
done
program=$(realpath "${CASEGEN_RELEASE_DIR:-build/release}/src/casegen")
[[ -x $program ]] || { echo "$name: no program at $program" >&2; exit 1; }
deck=$(realpath examples/study-a.deck)

work=$(mktemp -d /tmp/casegen-local-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{bin,elsewhere}

# The stand-in solver, a command of two words through --solver. It sleeps
# SOLVER_SLEEP seconds; interrupted, it ends at once with status 0.
cat >"$work/bin/velkor-run" <<STUB
#!/bin/bash
[[ \$1 == --version=3.2 && \$SETUP_DONE == yes ]] || { echo "wrong call: \$* (\$SETUP_DONE)"; exit 9; }
shift
echo "start \$1 \$(date +%s%N)" >>"$work/solver.log"
trap 'echo "interrupted \$1 \$(date +%s%N)" >>"$work/solver.log"; exit 0' INT
echo "solver output of \$1"
sleep "\${SOLVER_SLEEP:-0.3}" &
wait \$!
status=0
if [[ " \${FAIL_ONCE:-} " == *" \$1 "* && ! -e $work/failed-\$1 ]]; then
    touch "$work/failed-\$1"
    status=3
fi
echo "end \$1 \$(date +%s%N) \$status" >>"$work/solver.log"
exit \$status
STUB
chmod +x "$work/bin/velkor-run"
export PATH=$work/bin:$PATH

failures=0
fail() {
    echo "$name: $*" >&2
    failures=$((failures + 1))
}
runs_with() { awk -v what="$1" '$1 == what { print $2 }' "$work/solver.log" | sort | tr '\n' ' ' | sed 's/ $//'; }
# The most runs that ran at once, from the solver's own start and end times.
most_at_once() {
    awk '$1 == "start" { print $3, 1 } $1 == "end" || $1 == "interrupted" { print $3, -1 }' "$work/solver.log" |
        sort -n -k1,1 -k2,2n | awk '{ n += $2; if (n > most) most = n } END { print most + 0 }'
}
time_of() { awk -v what="$1" -v run="$2" '$1 == what && $2 == run { print $3 }' "$work/solver.log" | tail -n 1; }
# Every follow-up run of the study last started after its base run last ended.
follow_ups_after_bases() {
    local pair start end
    for pair in "$@"; do
        start=$(time_of start "${pair%:*}")
        end=$(time_of end "${pair#*:}")
        if [[ -z $start || -z $end ]] || ((start <= end)); then
            fail "${pair%:*} started at ${start:-never}, its base run ${pair#*:} ended at ${end:-never}"
        fi
    done
}

# --- Study A, -j 2.
runs_a=$work/study-a
mkdir "$runs_a"
"$program" -C "$runs_a" --local --solver='velkor-run --version=3.2' --task-setup='export SETUP_DONE=yes' "$deck"
local_a() { (cd "$work/elsewhere" && FAIL_ONCE='r10a00 w20a00' bash "$runs_a/sample.local" "$@"); }
: >"$work/solver.log"
SOLVER_SLEEP=1 local_a -j 2 >"$work/a.out" 2>&1 &
start_a=$!
for _ in $(seq 100); do
    [[ -s $work/solver.log ]] && break
    sleep 0.05
done
if again=$(local_a 2>&1); then fail "a second start while one runs went in: $again"; fi
[[ $again == "sample.local: 12 tasks of the study are queued or running; nothing submitted"* ]] ||
    fail "a second start while one runs said: $again"
status=$(local_a --status)
[[ $(tail -n 1 <<<"$status") == "12 runs: 0 finished, 0 failed, 0 not finished, 10 queued, 2 running" ]] ||
    fail "--status while running: $status"
if wait "$start_a"; then fail "a start with failed runs ended with status 0"; fi
[[ $(tail -n 1 "$work/a.out") == "sample.local: start local-"*" ended: 9 of 12 runs finished (bash sample.local --status tells each run)" ]] ||
    fail "study A's start said: $(cat "$work/a.out")"
((most_at_once_a = $(most_at_once))) || true
((most_at_once_a == 2)) || fail "study A ran $most_at_once_a runs at once with -j 2"
follow_ups_after_bases w00a00:r00a00 w20a00:r20a00
[[ $(runs_with start) == "r00a00 r10a00 r10r01 r10r02 r10r03 r20a00 r20r01 r20r02 r20r03 w00a00 w20a00" ]] ||
    fail "study A's runs started: $(runs_with start)"
status=$(local_a --status | sed 's/(job local-[0-9-]*_/(job _/')
expected="r00a00 finished (job _0)
w00a00 finished (job _1)
r10a00 failed with exit status 3 (job _2)
w10a00 not finished (job _3: not started: its base run r10a00 did not finish)
r10r01 finished (job _4)
r10r02 finished (job _5)
r10r03 finished (job _6)
r20a00 finished (job _7)
w20a00 failed with exit status 3 (job _8)
r20r01 finished (job _9)
r20r02 finished (job _10)
r20r03 finished (job _11)
12 runs: 9 finished, 2 failed, 1 not finished, 0 queued, 0 running"
[[ $status == "$expected" ]] || fail "study A's --status:
$status"
: >"$work/solver.log"
local_a --unfinished -j 2 >"$work/a2.out" || fail "study A's --unfinished failed: $(cat "$work/a2.out")"
[[ $(runs_with start) == "r10a00 w10a00 w20a00" ]] || fail "--unfinished ran: $(runs_with start)"
follow_ups_after_bases w10a00:r10a00
[[ $(local_a --status | tail -n 1) == "12 runs: 12 finished, 0 failed, 0 not finished, 0 queued, 0 running" ]] ||
    fail "study A after --unfinished: $(local_a --status)"
again=$(local_a --unfinished)
[[ $again == "sample.local: every run has finished; nothing submitted" ]] || fail "a further --unfinished said: $again"
[[ $(grep -c 'solver output of r10a00' "$runs_a/r10a00.log") == 2 ]] || fail "r10a00.log: $(cat "$runs_a/r10a00.log")"
echo "$name: study A: at most 2 runs at once, the failed runs and w10a00 run again by --unfinished (${SECONDS}s)"

# --- 48 runs, -j 4 within --max-running=3, in an awkward directory.
{
    echo "heel,set,speed,yaw,dkeel,drudr"
    for heel in 0 10 20; do
        for set in $(seq 15); do echo "$heel,$set,$((set % 3 + 6)),0,0,0"; done
    done
} >"$work/matrix.csv"
# shellcheck disable=SC2016 # a $ in the name, on purpose
runs_b=$work/'run%20set "b" $HOME'\''s 100%'
mkdir "$runs_b"
"$program" -C "$runs_b" --matrix="$work/matrix.csv" --local --max-running=3 \
    --solver='velkor-run --version=3.2' --task-setup='export SETUP_DONE=yes' "$deck"
fail_b="r00r03 r10r07 r20a00 r20r14"
: >"$work/solver.log"
(cd "$work/elsewhere" && FAIL_ONCE=$fail_b SOLVER_SLEEP=0.2 bash "$runs_b/sample.local" -j4 >"$work/b.out" 2>&1) &&
    fail "a start with failed runs ended with status 0"
[[ $(awk '$1 == "start"' "$work/solver.log" | wc -l) == 47 ]] || fail "the 48-run start ran $(awk '$1 == "start"' "$work/solver.log" | wc -l) runs, not 47"
most=$(most_at_once)
((most <= 3)) || fail "the 48-run study ran $most runs at once with --max-running=3"
follow_ups_after_bases w00a00:r00a00 w10a00:r10a00
status=$(cd "$work/elsewhere" && bash "$runs_b/sample.local" --status | tail -n 1)
[[ $status == "48 runs: 43 finished, 4 failed, 1 not finished, 0 queued, 0 running" ]] || fail "the 48-run study: $status"
: >"$work/solver.log"
(cd "$work/elsewhere" && SOLVER_SLEEP=0.2 bash "$runs_b/sample.local" --unfinished >"$work/b2.out" 2>&1) ||
    fail "the 48-run study's --unfinished failed: $(cat "$work/b2.out")"
[[ $(runs_with start) == "r00r03 r10r07 r20a00 r20r14 w20a00" ]] || fail "--unfinished of 48 ran: $(runs_with start)"
follow_ups_after_bases w20a00:r20a00
status=$(cd "$work/elsewhere" && bash "$runs_b/sample.local" --status | tail -n 1)
[[ $status == "48 runs: 48 finished, 0 failed, 0 not finished, 0 queued, 0 running" ]] || fail "the 48-run study at the end: $status"
echo "$name: 48 runs: at most $most at once, the 4 failed runs and one follow-up run again by --unfinished (${SECONDS}s)"

# --- Ctrl-C in the middle of study A run again: SIGINT to the start's
# process group, as the terminal sends it.
rm -f "$runs_a"/*.outcome
: >"$work/solver.log"
(cd "$work/elsewhere" && SOLVER_SLEEP=5 exec env --default-signal=INT setsid bash "$runs_a/sample.local" -j 3) \
    >"$work/c.out" 2>&1 &
start_c=$!
for _ in $(seq 200); do
    [[ $(awk '$1 == "start"' "$work/solver.log" | wc -l) == 3 ]] && break
    sleep 0.05
done
sleep 0.5
kill -INT -- "-$start_c"
wait "$start_c" && fail "the interrupted start ended with status 0"
[[ $(runs_with interrupted) == "r00a00 r10a00 r10r01" ]] || fail "interrupted: $(runs_with interrupted)"
[[ -z $(compgen -G "$runs_a/*.outcome") ]] || fail "interrupted runs left outcomes: $(ls "$runs_a")"
status=$(local_a --status | sed 's/(job local-[0-9-]*_/(job _/')
expected="r00a00 not finished (job _0: interrupted)
w00a00 not finished (job _1: not started: its base run r00a00 did not finish)
r10a00 not finished (job _2: interrupted)
w10a00 not finished (job _3: not started: its base run r10a00 did not finish)
r10r01 not finished (job _4: interrupted)
r10r02 not finished (job _5: not started: the start ended first)"
[[ $(head -n 6 <<<"$status") == "$expected" ]] || fail "--status after Ctrl-C:
$status"
[[ $(tail -n 1 <<<"$status") == "12 runs: 0 finished, 0 failed, 12 not finished, 0 queued, 0 running" ]] ||
    fail "--status after Ctrl-C: $(tail -n 1 <<<"$status")"
grep -q 'sample.local: r00a00 interrupted (exit status 0) at .*; no outcome recorded' "$runs_a/r00a00.log" ||
    fail "r00a00.log after Ctrl-C: $(tail -n 2 "$runs_a/r00a00.log")"
[[ -z $(pgrep -f "sample.local.task" || true) ]] || fail "tasks still running after Ctrl-C"

# --- --cancel from another shell.
(cd "$work/elsewhere" && SOLVER_SLEEP=5 bash "$runs_a/sample.local" -j 2 >"$work/d.out" 2>&1) &
start_d=$!
for _ in $(seq 200); do
    [[ $(local_a --status | tail -n 1) == *", 2 running" ]] && break
    sleep 0.05
done
cancelled=$(local_a --cancel)
[[ $cancelled == "sample.local: cancelled 12 queued or running tasks" ]] || fail "--cancel said: $cancelled"
wait "$start_d" && fail "the cancelled start ended with status 0"
status=$(local_a --status)
[[ $(grep -c ': cancelled)$' <<<"$status") == 12 ]] || fail "--status after --cancel: $status"
(cd "$work/elsewhere" && SOLVER_SLEEP=0 bash "$runs_a/sample.local" --unfinished >/dev/null) || fail "--unfinished after --cancel failed"
[[ $(local_a --status | tail -n 1) == "12 runs: 12 finished, 0 failed, 0 not finished, 0 queued, 0 running" ]] ||
    fail "study A after Ctrl-C, --cancel and --unfinished: $(local_a --status)"
echo "$name: Ctrl-C and --cancel leave no run finished that did not end, --unfinished finishes them (${SECONDS}s)"

if ((failures > 0)); then
    echo "$name: solver log:" >&2
    cat "$work/solver.log" >&2
    exit 1
fi
echo "$name: passed (${SECONDS}s)"
