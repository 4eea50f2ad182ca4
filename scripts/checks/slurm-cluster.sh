#!/usr/bin/env bash
# The generated sample.slurm on a real one-node Slurm cluster: starts munged,
# slurmctld and slurmd with every file in a scratch directory and their
# ports on 127.0.0.1, writes the run set of examples/study-a.deck with
# casegen --slurm, and runs the script from another directory with a stand-in
# solver on the PATH that logs the start and end of each run and fails run
# r10a00 with status 3. Then checks that every other run started once in the
# run set's directory, every follow-up after its base run ended, r10a00's
# follow-up never started (Slurm cancelled it), the failed task kept the
# solver's status, and the site's options reached both arrays. Stops the
# daemons it started by their process ids. Skips when not run as root.
#   CASEGEN_RELEASE_DIR  build of the program (default build/release)
#   CASEGEN_SLURM_WAIT   seconds to wait for the jobs (default 180)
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
mkdir -p "$work"/{state,spool,log,sock,key,bin,runs,elsewhere}
chmod 700 "$work/key"

node=casegen-node
daemons=()  # "name pid", in the order they were started
stop_daemons() {
    local i entry pid
    # Jobs still queued when the wait ran out go first, so that no job
    # step outlives the cluster.
    if ((${#submitted_jobs[@]} > 0)); then
        SLURM_CONF=$work/slurm.conf timeout 10 scancel --full --quiet "${submitted_jobs[@]}" 2>/dev/null || true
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
submitted_jobs=()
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
PlugStackConfig=$work/plugstack.conf
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
NodeName=$node NodeAddr=127.0.0.1 NodeHostname=localhost CPUs=$(nproc) State=UNKNOWN
PartitionName=check Nodes=$node MaxTime=INFINITE State=UP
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
# nanoseconds since the epoch; run r10a00 fails with status 3. r20a00 runs
# long enough for every other base run to end meanwhile, so that a CPU is
# free for w20a00 before r20a00 ends unless Slurm holds it back.
cat >"$work/bin/velkor-and-quorin.exec" <<STUB
#!/bin/bash
echo "start \$1 \$(date +%s%N) \$PWD" >>"$work/solver.log"
if [[ \$1 == r20a00 ]]; then sleep 25; else sleep 1; fi
status=0
[[ \$1 == r10a00 ]] && status=3
echo "end \$1 \$(date +%s%N) \$status" >>"$work/solver.log"
exit \$status
STUB
chmod +x "$work/bin/velkor-and-quorin.exec"

"$program" -C "$work/runs" --slurm --slurm-option=--partition=check --slurm-option=--time=10 "$deck"
[[ -x $work/runs/sample.slurm ]] || { echo "$name: sample.slurm is not executable" >&2; exit 1; }
(cd "$work/elsewhere" && PATH="$work/bin:$PATH" ../runs/sample.slurm) >"$work/submit.out"
cat "$work/submit.out"
mapfile -t submitted_jobs < <(sed -nE 's/^job array ([0-9]+): .*/\1/p' "$work/submit.out")
((${#submitted_jobs[@]} == 2)) || { echo "$name: expected two job arrays" >&2; exit 1; }
base_job=${submitted_jobs[0]}
follow_up_job=${submitted_jobs[1]}

for ((t = 0; t < wait_limit; ++t)); do
    [[ -z $(squeue -h -o %i) ]] && break
    sleep 1
done
if [[ -n $(squeue -h -o %i) ]]; then
    echo "$name: jobs still queued after ${wait_limit}s:" >&2
    squeue >&2
    exit 1
fi
echo "$name: all jobs ended after about ${t}s"

failures=0
fail() {
    echo "$name: $*" >&2
    failures=$((failures + 1))
}

# Every run but w10a00 started once, in the run set's directory, and ended.
run_set=$(cd "$work/runs" && pwd -P)
expected_runs="r00a00 r10a00 r10r01 r10r02 r10r03 r20a00 r20r01 r20r02 r20r03 w00a00 w20a00"
started=$(awk '$1 == "start" { print $2 }' "$work/solver.log" | sort | tr '\n' ' ' | sed 's/ $//')
[[ $started == "$expected_runs" ]] || fail "runs started: $started; expected: $expected_runs"
awk -v dir="$run_set" '$1 == "start" && $4 != dir { bad = 1 } END { exit bad }' "$work/solver.log" ||
    fail "a run started outside $run_set"
ended=$(awk '$1 == "end" { print $2 }' "$work/solver.log" | sort | tr '\n' ' ' | sed 's/ $//')
[[ $ended == "$started" ]] || fail "runs ended: $ended; runs started: $started"

# A follow-up starts after its base run ended successfully.
time_of() { awk -v what="$1" -v run="$2" '$1 == what && $2 == run { print $3 }' "$work/solver.log"; }
for pair in w00a00:r00a00 w20a00:r20a00; do
    follow=${pair%:*}
    base=${pair#*:}
    start=$(time_of start "$follow")
    end=$(time_of end "$base")
    if [[ -z $start || -z $end ]] || ((start <= end)); then
        fail "$follow started at ${start:-never}, its base run $base ended at ${end:-never}"
    fi
done

# Slurm's record: the failed base task kept the solver's status, the
# follow-up of r10a00 (task 1) was cancelled, every other task completed,
# and both arrays ran in the partition and time limit given as options.
job_field() { scontrol -o show job "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
[[ $(job_field "${base_job}_1" JobState) == FAILED ]] || fail "base task of r10a00 did not fail"
[[ $(job_field "${base_job}_1" ExitCode) == 3:0 ]] ||
    fail "base task of r10a00 has exit code $(job_field "${base_job}_1" ExitCode), not the solver's 3:0"
[[ $(job_field "${follow_up_job}_1" JobState) == CANCELLED ]] ||
    fail "follow-up w10a00 is $(job_field "${follow_up_job}_1" JobState), not CANCELLED"
[[ $(job_field "${follow_up_job}_1" Reason) == DependencyNeverSatisfied ]] ||
    fail "follow-up w10a00 ended for $(job_field "${follow_up_job}_1" Reason)"
for task in "${base_job}"_{0,2,3,4,5,6,7,8} "${follow_up_job}"_{0,5}; do
    [[ $(job_field "$task" JobState) == COMPLETED ]] || fail "task $task is $(job_field "$task" JobState)"
done
for task in "${base_job}_0" "${follow_up_job}_0"; do
    [[ $(job_field "$task" Partition) == check ]] || fail "task $task ran outside partition check"
    [[ $(job_field "$task" TimeLimit) == 00:10:00 ]] || fail "task $task has time limit $(job_field "$task" TimeLimit)"
done

if ((failures > 0)); then
    echo "$name: solver log:" >&2
    cat "$work/solver.log" >&2
    exit 1
fi
echo "$name: 11 runs started once each in the run set, follow-ups after their base runs; the follow-up of the failed r10a00 was cancelled"
