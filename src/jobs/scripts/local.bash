#!/bin/bash
# Runs this run set on this machine, tells how far it has come, or stops it.
# Run it from any directory:
#   bash sample.local [-j N]               runs every run, at most N at once
#                                          (default: the number of cores),
#                                          unless a start of the study is
#                                          still running
#   bash sample.local [-j N] --unfinished  runs the runs that have not finished
#   bash sample.local --status             prints one line per run and a total
#   bash sample.local --cancel             stops the running start
# GNU make is the engine: each start writes the makefile sample.local.mk,
# a target for each run, a follow-up run's after its base run's, and
# sample.local.task, the tasks' work, and runs "make -k -j N" on them in the
# run set's directory, so a follow-up run starts only after its base run has
# ended successfully, and the other runs go on when one fails. Ctrl-C stops
# the start: every run it interrupts ends without an outcome.
# Files in the run set's directory: each task appends the solver's output and
# its own lines to <run>.log and records how the solver ended in
# <run>.outcome, for the .dat it ran (its size and cksum) and, for a follow-up
# run, the base run's result it continued from; sample.local.jobs lists every
# task started, "local-<start>_<index> <run> <start>", and
# sample.local.events what became of each (started, ended, cancelled), one
# start at a time, which holds a lock on it while it runs.
set -euo pipefail

# ---- This machine: the engine's part of the study.

script_name=sample.local
queue_command='reading sample.local.events'
jobs_file=sample.local.jobs
events_file=sample.local.events
engine_usage='[-j N] '
first_task_id=0
run_set=.
submission=''
runs_at_once=''
bases=()

# -j N, -jN: at most N runs at once.
engine_shift=0
engine_option() {
    case $1 in
    -j)
        (($# > 1)) || return 1
        runs_at_once=$2
        engine_shift=2
        ;;
    -j*)
        runs_at_once=${1#-j}
        engine_shift=1
        ;;
    *) return 1 ;;
    esac
    [[ $runs_at_once =~ ^[1-9][0-9]{0,5}$ ]]
}

engine_check_place() { :; }

# Whether a start of the study runs now: it, its make and every task hold a
# lock on the events file.
local_start_running() {
    [[ -f $events_file ]] || return 1
    ! flock -s -n "$events_file" true
}

# A task's work, as make runs it from sample.local.task: the run of INDEX,
# noted as started and ended in the events file, with one line on the
# start's output when it has ended.
local_task() {
    local i=$1 run=${runs[$1]:?no run for this index} task status=0
    task=local-${submission}_$i
    echo "started $task" >>"$events_file"
    (study_task "$run" "${bases[i]-}" "$task" "$submission" "${HOSTNAME:-this machine}" \
        "run by bash sample.local") || status=$?
    echo "ended $task $status" >>"$events_file"
    if ! study_read_outcome "$run" || [[ ${outcome[job]} != "$task" ]]; then
        ((status != 130)) || echo "$run interrupted (job $task)"
    elif ((status == 0)); then
        echo "$run finished (job $task)"
    else
        echo "$run failed with exit status $status (job $task)"
    fi
    exit "$status"
}

# What the events file tells of each task: started, its exit status once it
# ended, cancelled; and the start that runs now, if any, with its make's
# process group.
declare -A task_started=() task_ended=() task_cancelled=()
running_start=''
running_group=''
local_read_events() {
    local word task rest last_start='' last_group=''
    [[ -f $events_file ]] || return 0
    while read -r word task rest; do
        case $word in
        start) last_start=$task last_group='' ;;
        group) [[ $task != "$last_start" ]] || last_group=$rest ;;
        started) task_started[$task]=1 ;;
        ended) task_ended[$task]=$rest ;;
        cancelled) task_cancelled[$task]=1 ;;
        *) ;;
        esac
    done <"$events_file"
    if local_start_running; then
        running_start=$last_start
        running_group=$last_group
    fi
}

# The tasks of the start that runs now: queued until make starts them,
# running until they end.
engine_ask_queue() {
    local task
    local_read_events || return 1
    [[ -n $running_start ]] || return 0
    for task in "${!listed_submission[@]}"; do
        [[ ${listed_submission[$task]} == "$running_start" ]] || continue
        queue_submission[$task]=$running_start
        if [[ -n ${task_ended[$task]-} ]]; then
            queue_state[$task]=ended
        elif [[ -n ${task_started[$task]-} ]]; then
            queue_state[$task]=running
        else
            queue_state[$task]=queued
        fi
    done
}

# Why tasks ended without an outcome, given as "TASK SUBMISSION ...": in
# task_reason[TASK], from the events file and the last line of the run's log.
declare -A task_reason=()
engine_reasons() {
    local task run i b line
    local -A run_of=()
    for run in "${!latest_task[@]}"; do run_of[${latest_task[$run]}]=$run; done
    while (($# > 1)); do
        task=$1
        shift 2
        run=${run_of[$task]-}
        if [[ -n ${task_cancelled[$task]-} ]]; then
            task_reason[$task]=cancelled
        elif [[ ${task_ended[$task]-} == 130 ]]; then
            task_reason[$task]=interrupted
        elif [[ -n ${task_ended[$task]-} ]]; then
            line=''
            [[ -z $run || ! -s $run.log ]] || line=$(tail -n 1 -- "$run.log")
            if [[ $line == "sample.local: "* ]]; then
                task_reason[$task]=${line#sample.local: }
            else
                task_reason[$task]="ended with exit status ${task_ended[$task]} without an outcome"
            fi
        elif [[ -n ${task_started[$task]-} ]]; then
            task_reason[$task]='killed'
        else
            task_reason[$task]='not started: the start ended first'
            i=${index_of[$run]-}
            b=${i:+${base_of[i]}}
            if [[ -n $b && ${latest_task[${runs[b]}]-} == "${task%_*}_$b" ]]; then
                task_reason[$task]="not started: its base run ${runs[b]} did not finish"
            fi
        fi
    done
}

# Stops the start that runs now: make and every task get SIGINT, as from
# Ctrl-C, and SIGTERM when they are still there after two seconds; each
# cancelled task is noted first.
engine_cancel() {
    local task
    for task; do echo "cancelled $task" >>"$events_file"; done
    for _ in {1..50}; do
        [[ -z $running_group ]] || break
        sleep 0.1
        task_started=() task_ended=() task_cancelled=()
        local_read_events
    done
    [[ -n $running_group ]] || return 0
    kill -INT -- "-$running_group" 2>/dev/null || return 0
    for _ in {1..20}; do
        kill -0 -- "-$running_group" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -TERM -- "-$running_group" 2>/dev/null || true
}

# The makefile of a start: every run given, a follow-up run's target after its
# base run's when that is in the start too; names relative to the run set's
# directory.
local_makefile() {
    local i b targets=''
    echo "# The runs of start local-$submission of sample.local, which runs"
    echo "# make -k -j N -f sample.local.mk in the run set's directory."
    echo 'SHELL := /bin/bash'
    echo '.SUFFIXES:'
    for i; do targets+=" ${runs[i]}"; done
    echo ".PHONY: all$targets"
    echo "all:$targets"
    for i; do
        b=${wait_run[$i]-}
        echo "${runs[i]}:${b:+ ${runs[b]}}"
        printf '\t@bash sample.local.task %s\n' "$i"
    done
}

# The tasks' work of a start: its runs and their base runs by index.
local_task_script() {
    local i
    echo '#!/bin/bash'
    echo "# The tasks of start local-$submission of sample.local: make runs"
    echo '# "bash sample.local.task INDEX" for the run of that index.'
    printf 'script_name=%q\nevents_file=%q\nsubmission=%q\nruns=(\n' "$script_name" "$events_file" "$submission"
    for i; do printf '    [%s]=%q\n' "$i" "${runs[i]}"; done
    echo ')'
    echo 'bases=('
    for i; do
        [[ -z ${base_of[i]} ]] || printf '    [%s]=%q\n' "$i" "${runs[${base_of[i]}]}"
    done
    echo ')'
    study_task_code
    declare -f local_task
    echo "local_task \"\$1\""
}

# FILE written whole from what FUNCTION prints for the runs given.
local_write() {
    local file=$1 function=$2
    shift 2
    "$function" "$@" >"$file.new.$$"
    mv -f -- "$file.new.$$" "$file"
}

# Runs the runs with the given indices: one start, at most runs_at_once (and
# max_running) at once, until make has ended; SIGINT, SIGTERM or SIGHUP stop
# it.
engine_submit() {
    local i pid status=0 errors n=$# finished=0 word task rest
    (($# > 0)) || return 0
    if ! command -v make >/dev/null; then
        echo "sample.local: GNU make runs the study, and there is none here; nothing started" >&2
        return 1
    fi
    exec 9>>"$events_file"
    if ! flock -x -w 2 9; then
        echo "sample.local: a start of the study is running; nothing started (bash sample.local --status" \
            "tells how far it has come, --cancel stops it)" >&2
        return 1
    fi
    [[ -n $runs_at_once ]] || runs_at_once=$(nproc)
    if [[ -n $max_running ]] && ((max_running < runs_at_once)); then runs_at_once=$max_running; fi
    submission=$(date -u +%Y%m%d%H%M%S)-$$
    local_write sample.local.mk local_makefile "$@"
    local_write sample.local.task local_task_script "$@"
    task=''
    for i; do task+="local-${submission}_$i ${runs[i]} $submission"$'\n'; done
    study_record_tasks "$task"
    echo "start $submission" >&9
    echo "sample.local: start local-$submission: $n run$( ((n == 1)) || echo s), at most $runs_at_once at once;" \
        "each run's output goes to <run>.log"
    errors=$(mktemp)
    # make in a process group of its own, which Ctrl-C reaches through the
    # trap, and --cancel from elsewhere; SIGINT reaches its tasks also when
    # this start runs in the background, which ignores it.
    set -m
    MAKEFLAGS='' MAKELEVEL='' env --default-signal=INT make -k -s -r -R -j "$runs_at_once" -f sample.local.mk all </dev/null 2>"$errors" &
    pid=$!
    set +m
    echo "group $submission $pid" >&9
    trap 'kill -INT -- "-$pid" 2>/dev/null || true' INT TERM HUP
    while kill -0 "$pid" 2>/dev/null; do
        if wait "$pid"; then status=0; else status=$?; fi
    done
    for _ in {1..100}; do
        kill -0 -- "-$pid" 2>/dev/null || break
        sleep 0.1
    done
    trap - INT TERM HUP
    # make's own lines, but for its word on each failed run, which the run's
    # line has told.
    grep -v -E '^make(\[[0-9]+\])?: (\*\*\* \[|\*\*\* Waiting|Target .* not remade)' "$errors" >&2 || true
    rm -f -- "$errors"
    while read -r word task rest; do
        [[ $word == ended && $task == "local-${submission}_"* && $rest == 0 ]] || continue
        finished=$((finished + 1))
    done <"$events_file"
    exec 9>&-
    echo "sample.local: start local-$submission ended: $finished of $n run$( ((n == 1)) || echo s) finished" \
        "(bash sample.local --status tells each run)"
    if ((status > 128)) || grep -q "^cancelled local-${submission}_" "$events_file"; then return 130; fi
    ((finished == n))
}
