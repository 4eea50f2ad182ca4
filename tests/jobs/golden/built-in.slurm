#!/bin/bash
# Submits this run set to Slurm: run "bash sample.slurm" on a login node, from
# any directory; the runs start in the directory that holds this script. The
# base runs go in as job arrays. Each follow-up run is a task of a further
# array with the task id of its base run and the dependency aftercorr on the
# base array, so Slurm starts it only after its base run has ended
# successfully, and cancels it (kill-on-invalid-dep) when that run fails.
set -euo pipefail

run_set=$(CDPATH='' cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd -P)
submitted=()

# A failed submission cancels the arrays already submitted, so the run set
# is queued whole or not at all.
cancel_on_failure() {
    local status=$?
    if ((status != 0 && ${#submitted[@]} > 0)); then
        echo "sample.slurm: cancelling the job arrays already submitted: ${submitted[*]}" >&2
        scancel "${submitted[@]}" || true
    fi
}
trap cancel_on_failure EXIT

# Submits the batch script on standard input as a job array that runs in the
# run set's directory, with the sbatch options given after the name of the
# variable that receives its job id.
submit() {
    local id_variable=$1 reply
    shift
    if ! reply=$(sbatch --parsable --chdir="$run_set" "$@"); then
        echo "sample.slurm: sbatch $* failed" >&2
        return 1
    fi
    reply=${reply%%;*}
    if [[ ! $reply =~ ^[0-9]+$ ]]; then
        echo "sample.slurm: sbatch $* gave \"$reply\" instead of a job id" >&2
        return 1
    fi
    submitted+=("$reply")
    printf -v "$id_variable" '%s' "$reply"
}

submit base_1 --array=0-8 <<'BATCH'
#!/bin/bash
#SBATCH --job-name=base-runs
runs=(
    [0]='r00a00'
    [1]='r10a00'
    [2]='r10r01'
    [3]='r10r02'
    [4]='r10r03'
    [5]='r20a00'
    [6]='r20r01'
    [7]='r20r02'
    [8]='r20r03'
)
exec velkor-and-quorin.exec "${runs[$SLURM_ARRAY_TASK_ID]:?no run for this array task}"
BATCH
echo "job array $base_1: 9 base runs, r00a00 to r20r03"

# Follow-up runs: task i waits for task i of job array base_1.
submit follow_up_1 --array=0-1,5 --dependency="aftercorr:$base_1" --kill-on-invalid-dep=yes <<'BATCH'
#!/bin/bash
#SBATCH --job-name=follow-ups
runs=(
    [0]='w00a00'
    [1]='w10a00'
    [5]='w20a00'
)
exec velkor-and-quorin.exec "${runs[$SLURM_ARRAY_TASK_ID]:?no run for this array task}"
BATCH
echo "job array $follow_up_1: 3 follow-up runs, w00a00 to w20a00, each after its base run in job array $base_1"
