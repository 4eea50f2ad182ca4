#!/bin/bash
# Submits this run set to Slurm, tells how far it has come, or cancels it. Run
# it on a login node, from any directory:
#   bash sample.slurm               submits every run, unless a task of the
#                                   study is still queued or running
#   bash sample.slurm --status      prints one line per run and a total
#   bash sample.slurm --unfinished  submits the runs that have not finished,
#                                   leaving out those still queued or running
#   bash sample.slurm --cancel      cancels every queued or running task
# The runs start in the directory that holds this script. The base runs go in
# as job arrays. Each follow-up run is a task of a further array with the task
# id of its base run and the dependency aftercorr on the base array, so Slurm
# starts it only after its base run has ended successfully, and cancels it
# (kill-on-invalid-dep) when that run fails.
# Files in the run set's directory: each task appends the solver's output and
# its own lines to <run>.log and records how the solver ended in
# <run>.outcome, for the .dat it ran (its size and cksum) and, for a follow-up
# run, the base run's result it continued from; Slurm's own messages about a
# task (time limit, cancellation) go to slurm-<job>_<task>.out, which the
# run's log names; sample.slurm.jobs lists every task submitted,
# "<job>_<task> <run> <submission>", the submission being also the end of the
# task's job name.
set -euo pipefail

# ---- Slurm: the engine's part of the study.

script_name=sample.slurm
queue_command=squeue
jobs_file=sample.slurm.jobs
engine_usage=''
first_task_id=0
run_set=.
# The submission a batch script belongs to, and the base run of each of its
# tasks (follow-up arrays).
submission=''
bases=()

# sample.slurm takes no options of its own.
engine_shift=0
engine_option() { return 1; }

# Run by sbatch as a batch job, this script would submit the study from
# slurmd's spool directory: it refuses, in the job's output.
engine_check_place() {
    if [[ -n ${SLURM_JOB_ID-} && ${BASH_SOURCE[0]##*/} == slurm_script ]]; then
        echo "sample.slurm: this script submits the study itself and is no batch script: run as job" \
            "$SLURM_JOB_ID, it submitted nothing. Run it on a login node: bash sample.slurm"
        exit 1
    fi
}

# A batch script's task: its run by the array task id.
slurm_task() {
    local id=${SLURM_ARRAY_TASK_ID:?not a task of a job array}
    local run=${runs[id]:?no run for this array task} task=${SLURM_ARRAY_JOB_ID}_$id
    study_task "$run" "${bases[id]-}" "$task" "$submission" "${SLURMD_NODENAME:-$HOSTNAME}" \
        "Slurm's messages about this task go to slurm-$task.out"
}

# Why a task that squeue lists as ended ended.
declare -A queue_reason=()

# Every task of the user that Slurm knows, also those ended lately: its
# state, and its submission from the end of its job name.
engine_ask_queue() {
    local listing id slurm_state name
    if ! listing=$(squeue --noheader --array --states=all --user="$(id -un)" --format='%i %T %j'); then
        return 1
    fi
    while read -r id slurm_state name; do
        [[ -n $id ]] || continue
        queue_submission[$id]=${name##*.}
        case $slurm_state in
        RUNNING | COMPLETING | CONFIGURING | SUSPENDED | STOPPED | SIGNALING | STAGE_OUT | RESIZING)
            queue_state[$id]=running ;;
        COMPLETED | FAILED | CANCELLED* | TIMEOUT | NODE_FAIL | OUT_OF_MEMORY | PREEMPTED | BOOT_FAIL | DEADLINE)
            queue_state[$id]=ended
            queue_reason[$id]=$(slurm_reason_of_state "$slurm_state") ;;
        # Pending, held, requeued or anything new: it may still run.
        *) queue_state[$id]=queued ;;
        esac
    done <<<"$listing"
}

# Slurm's state of an ended job in words; empty where the task's output says
# more (it failed, or it ended without an outcome).
slurm_reason_of_state() {
    case $1 in
    TIMEOUT) echo 'time limit' ;;
    CANCELLED*) echo cancelled ;;
    NODE_FAIL) echo 'node failure' ;;
    OUT_OF_MEMORY) echo 'out of memory' ;;
    PREEMPTED) echo preempted ;;
    BOOT_FAIL) echo 'node failed to boot' ;;
    DEADLINE) echo 'deadline' ;;
    *) ;;
    esac
}

# Why tasks ended without an outcome, given as "TASK SUBMISSION ...": in
# task_reason[TASK], from Slurm's state of the task while squeue still lists
# it, else from accounting (sacct) where the cluster keeps it, else from the
# last line of the task's slurm-<task>.out.
declare -A task_reason=()
engine_reasons() {
    local task id slurm_state name line
    local -a tasks=()
    local -A submission_of=()
    while (($# > 1)); do
        submission_of[$1]=$2
        tasks+=("$1")
        shift 2
    done
    for task in "${tasks[@]}"; do
        study_queue_state "$task" "${submission_of[$task]}"
        [[ $in_queue != ended ]] || task_reason[$task]=${queue_reason[$task]-}
    done
    if command -v sacct >/dev/null; then
        while IFS='|' read -r id slurm_state name; do
            [[ -n ${submission_of[$id]+x} && -z ${task_reason[$id]-} ]] || continue
            [[ -z ${submission_of[$id]} || ${name##*.} == "${submission_of[$id]}" ]] || continue
            task_reason[$id]=$(slurm_reason_of_state "$slurm_state")
        done < <(IFS=,; sacct --noheader --allocations --parsable2 --format=JobID,State,JobName%300 \
            --jobs="${tasks[*]}" 2>/dev/null || true)
    fi
    for task in "${tasks[@]}"; do
        [[ -z ${task_reason[$task]-} && -s slurm-$task.out ]] || continue
        line=$(tail -n 1 "slurm-$task.out")
        case $line in
        *'DUE TO TIME LIMIT'*) task_reason[$task]='time limit' ;;
        *'DUE TO PREEMPTION'*) task_reason[$task]=preempted ;;
        *'DUE TO NODE FAIL'*) task_reason[$task]='node failure' ;;
        *CANCELLED* | 'sample.slurm: cancelled'*) task_reason[$task]=cancelled ;;
        *[Oo][Oo][Mm]* | *[Oo]ut[\ -][Oo]f[\ -][Mm]emory*) task_reason[$task]='out of memory' ;;
        'sample.slurm: '*) task_reason[$task]=${line#sample.slurm: } ;;
        *) task_reason[$task]="\"$line\"" ;;
        esac
    done
}

# Cancels the tasks given and notes it in each one's slurm-<task>.out, which
# Slurm does not write for a task that never started.
engine_cancel() {
    local task when
    scancel -- "$@"
    when=$(date '+%F %T %z')
    for task; do
        echo "sample.slurm: cancelled by bash sample.slurm --cancel at $when" >>"slurm-$task.out" || true
    done
}

# Task ids of one array run from 0 to MaxArraySize - 1; where the cluster
# cannot be asked, arrays keep to 1000 tasks.
slurm_max_array_tasks() {
    local size
    size=$(scontrol show config 2>/dev/null | sed -n 's/^MaxArraySize *= *\([0-9][0-9]*\) *$/\1/p') || true
    if [[ -z $size ]]; then
        echo 1000
    elif ((size == 0)); then
        echo "sample.slurm: the cluster takes no job arrays (MaxArraySize = 0)" >&2
        return 1
    else
        echo "$size"
    fi
}

# The job id of each array submitted, by its place.
array_job=()

# A failed submission cancels the arrays already submitted, so the runs are
# queued whole or not at all.
submitted=()
slurm_cancel_on_failure() {
    local status=$?
    if ((status != 0 && ${#submitted[@]} > 0)); then
        echo "sample.slurm: cancelling the job arrays already submitted: ${submitted[*]}" >&2
        scancel "${submitted[@]}" || true
    fi
}

# The batch script of array k: its head (the site's #SBATCH lines), the
# submission, its runs and their base runs by task id, and the task's work.
slurm_batch_script() {
    local k=$1 id
    local -n at=$2
    "${array_kind[k]//-/_}_head"
    printf 'script_name=%q\nsubmission=%q\nruns=(\n' "$script_name" "$submission"
    for id in "${!at[@]}"; do printf '    [%s]=%q\n' "$id" "${runs[at[id]]}"; done
    echo ')'
    if [[ ${array_kind[k]} == follow-up ]]; then
        echo 'bases=('
        for id in "${!at[@]}"; do printf '    [%s]=%q\n' "$id" "${runs[${base_of[at[id]]}]}"; done
        echo ')'
    fi
    study_task_code
    declare -f slurm_task
    echo slurm_task
}

# Submits array k: its batch script goes to sbatch on standard input, its
# tasks to the list of submitted tasks.
slurm_submit_array() {
    local k=$1 t id reply ids name first='' last='' count=0 listed=''
    local -a run_at=() options=()
    for t in ${array_tasks[k]}; do run_at[${t%%:*}]=${t#*:}; done
    for id in "${!run_at[@]}"; do
        first=${first:-${runs[run_at[id]]}}
        last=${runs[run_at[id]]}
        count=$((count + 1))
    done
    ids=$(slurm_array_ids "${!run_at[@]}")
    if [[ ${array_kind[k]} == base ]]; then name=$base_job_name; else name=$follow_up_job_name; fi
    options=(--array="$ids$max_running" --job-name="$name.$submission")
    if [[ -n ${array_after_array[k]} ]]; then
        options+=(--dependency="aftercorr:${array_job[${array_after_array[k]}]}" --kill-on-invalid-dep=yes)
    elif [[ -n ${array_after_task[k]} ]]; then
        options+=(--dependency="afterok:${array_after_task[k]}" --kill-on-invalid-dep=yes)
    fi
    # sbatch expands %-patterns in the whole output path, the run set's
    # directory included: a % of its own is written %%.
    if ! reply=$(slurm_batch_script "$k" run_at |
        sbatch --parsable --chdir="$run_set" --output="${run_set//%/%%}/slurm-%A_%a.out" --open-mode=append \
            "${options[@]}"); then
        echo "sample.slurm: sbatch ${options[*]} failed" >&2
        return 1
    fi
    reply=${reply%%;*}
    if [[ ! $reply =~ ^[0-9]+$ ]]; then
        echo "sample.slurm: sbatch ${options[*]} gave \"$reply\" instead of a job id" >&2
        return 1
    fi
    submitted+=("$reply")
    array_job[k]=$reply
    for id in "${!run_at[@]}"; do listed+="${reply}_$id ${runs[run_at[id]]} $submission"$'\n'; done
    study_record_tasks "$listed"

    local what="$count ${array_kind[k]} run"
    if ((count == 1)); then what+=", $first"; else what+="s, $first to $last"; fi
    if [[ -n ${array_after_array[k]} ]]; then
        if ((count == 1)); then what+=", after its base run"; else what+=", each after its base run"; fi
        what+=" in job array ${array_job[${array_after_array[k]}]}"
    elif [[ -n ${array_after_task[k]} ]]; then
        what+=", after its base run in job ${array_after_task[k]}"
    elif [[ ${array_kind[k]} == follow-up ]]; then
        if ((count == 1)); then what+=", whose base run has finished"; else what+=", whose base runs have finished"; fi
    fi
    echo "job array $reply: $what"
}

# Task ids as sbatch's --array takes them, runs of consecutive ids as ranges:
# "0-8", "0-1,5".
slurm_array_ids() {
    local out='' start=$1 end=$1 id
    shift
    for id in "$@" ''; do
        if [[ -n $id && $id == $((end + 1)) ]]; then
            end=$id
            continue
        fi
        out+=",$start"
        ((end == start)) || out+="-$end"
        start=$id
        end=$id
    done
    echo "${out#,}"
}

# Submits the runs with the given indices; wait_run and wait_task say what
# each follow-up run waits for.
engine_submit() {
    local k
    (($# > 0)) || return 0
    # A backslash anywhere in an output path makes Slurm expand no pattern
    # and drop the backslashes: no task could open its output.
    if [[ $run_set == *\\* ]]; then
        echo "sample.slurm: Slurm cannot write the tasks' output into a directory whose path holds a" \
            "backslash ($run_set); nothing submitted" >&2
        return 1
    fi
    max_tasks=$(slurm_max_array_tasks)
    submission=$(date -u +%Y%m%d%H%M%S)-$$
    study_arrange "$@"
    trap slurm_cancel_on_failure EXIT
    for k in "${!array_kind[@]}"; do slurm_submit_array "$k"; done
}
