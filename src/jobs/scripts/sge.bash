#!/bin/bash
# Submits this run set to Grid Engine, tells how far it has come, or cancels
# it. Run it on a submit host, from any directory:
#   bash sample.sge               submits every run, unless a task of the
#                                 study is still queued or running
#   bash sample.sge --status      prints one line per run and a total
#   bash sample.sge --unfinished  submits the runs that have not finished,
#                                 leaving out those still queued or running
#   bash sample.sge --cancel      deletes every queued or running task
# The runs start in the directory that holds this script. The base runs go in
# as array jobs (qsub -t). The follow-up runs go in as further array jobs of
# the same task range, held task by task on their base array
# (-hold_jid_ad): each has its base run's task id, and a task id without a
# follow-up run ends at once. Grid Engine starts a follow-up task once its
# base task has ended; one whose base run failed finds no result of it and
# ends without starting the solver.
# Files in the run set's directory: each task appends the solver's output and
# its own lines to <run>.log and records how the solver ended in
# <run>.outcome, for the .dat it ran (its size and cksum) and, for a follow-up
# run, the base run's result it continued from; a task's other lines (that it
# did not start, that it was deleted) go to sge-<job>.<task>.out, which the
# run's log names; sample.sge.jobs lists every task submitted,
# "<job>.<task> <run> <submission>", the submission being also the end of the
# task's job name.
set -euo pipefail

# ---- Grid Engine: the engine's part of the study.

script_name=sample.sge
queue_command='qstat'
jobs_file=sample.sge.jobs
engine_usage=''
first_task_id=1
run_set=.
# The submission a job script belongs to, and the base run of each of its
# tasks (follow-up arrays).
submission=''
bases=()

# sample.sge takes no options of its own.
engine_shift=0
engine_option() { return 1; }

# Submitted with qsub, this script would submit the study from the execution
# daemon's spool directory, where Grid Engine keeps it under the job's
# number: it refuses, in the job's output.
engine_check_place() {
    if [[ -n ${JOB_ID-} && ${BASH_SOURCE[0]##*/} == "$JOB_ID" ]]; then
        echo "sample.sge: this script submits the study itself and is no job script: run as job $JOB_ID," \
            "it submitted nothing. Run it on a submit host: bash sample.sge"
        exit 1
    fi
}

# A job script's task: its run by the array task id, in the run set's
# directory; a task id without a run (a follow-up array's padding) ends at
# once. Exit statuses 99 and 100 would make Grid Engine run the task again or
# hold it in error: they end the task with status 1 (the outcome keeps the
# solver's).
sge_task() {
    local id=${SGE_TASK_ID:?not a task of an array job} task status=0
    [[ -n ${runs[id]-} ]] || exit 0
    task=$JOB_ID.$id
    cd -- "$run_set" || exit 1
    exec >>"sge-$task.out" 2>&1
    (study_task "${runs[id]}" "${bases[id]-}" "$task" "$submission" "${HOSTNAME:-$(hostname)}" \
        "the task's other lines go to sge-$task.out") || status=$?
    ((status != 99 && status != 100)) || status=1
    exit "$status"
}

# Every task of the user that Grid Engine holds: its state, and its
# submission from the end of its job name. Finished tasks are gone from it.
engine_ask_queue() {
    local listing line job='' name='' sge_state='' id=''
    if ! listing=$(qstat -xml -g d -u "$(id -un)"); then
        return 1
    fi
    while read -r line; do
        case $line in
        '<job_list'*) job='' name='' sge_state='' id='' ;;
        '<JB_job_number>'*) job=$(sge_xml_text "$line") ;;
        '<JB_name>'*) name=$(sge_xml_text "$line") ;;
        '<state>'*) sge_state=$(sge_xml_text "$line") ;;
        '<tasks>'*) id=$(sge_xml_text "$line") ;;
        '</job_list>')
            [[ -n $job && $id =~ ^[0-9]+$ ]] || continue
            queue_submission[$job.$id]=${name##*.}
            case $sge_state in
            *[rtRsST]*) queue_state[$job.$id]=running ;;
            # Waiting, held, or in error: it may still run.
            *) queue_state[$job.$id]=queued ;;
            esac
            ;;
        *) ;;
        esac
    done <<<"$listing"
}

# The text of one element of qstat's XML on a line of its own.
sge_xml_text() {
    local text=${1#*>}
    echo "${text%%<*}"
}

# Why tasks ended without an outcome, given as "TASK SUBMISSION ...": in
# task_reason[TASK], from the note of --cancel, else from accounting (qacct)
# where Grid Engine kept it, else from the last line of sge-<task>.out.
declare -A task_reason=()
engine_reasons() {
    local task job key value name='' id='' failed='' line
    local -a tasks=()
    local -A submission_of=() jobs=()
    while (($# > 1)); do
        submission_of[$1]=$2
        tasks+=("$1")
        jobs[${1%.*}]=1
        shift 2
    done
    for task in "${tasks[@]}"; do
        [[ -s sge-$task.out && $(tail -n 1 "sge-$task.out") == 'sample.sge: cancelled'* ]] &&
            task_reason[$task]=cancelled
    done
    if command -v qacct >/dev/null; then
        for job in "${!jobs[@]}"; do
            while read -r key value; do
                case $key in
                jobname) name=$value ;;
                taskid) id=$value ;;
                failed) failed=$value ;;
                exit_status)
                    task=$job.$id
                    [[ -n ${submission_of[$task]+x} && -z ${task_reason[$task]-} ]] || continue
                    [[ -z ${submission_of[$task]} || ${name##*.} == "${submission_of[$task]}" ]] || continue
                    if [[ $failed == 37* || $failed == *h_rt* ]]; then
                        task_reason[$task]='time limit'
                    elif [[ ${value%% *} == 137 ]]; then
                        task_reason[$task]=killed
                    elif [[ $failed != 0 ]]; then
                        task_reason[$task]="Grid Engine: ${failed#*: }"
                    fi
                    ;;
                *) ;;
                esac
            done < <(qacct -j "$job" 2>/dev/null || true)
        done
    fi
    for task in "${tasks[@]}"; do
        [[ -z ${task_reason[$task]-} && -s sge-$task.out ]] || continue
        line=$(tail -n 1 "sge-$task.out")
        case $line in
        'sample.sge: '*) task_reason[$task]=${line#sample.sge: } ;;
        *) task_reason[$task]="\"$line\"" ;;
        esac
    done
}

# Deletes the tasks given, the latest array jobs first (a follow-up task is
# deleted before the base task whose deletion would release it), and notes
# it in each one's sge-<task>.out.
engine_cancel() {
    local task when
    local -a tasks=()
    mapfile -t tasks < <(printf '%s\n' "$@" | sort -t . -k 1,1nr -k 2,2n)
    qdel "${tasks[@]}" >/dev/null
    when=$(date '+%F %T %z')
    for task; do
        echo "sample.sge: cancelled by bash sample.sge --cancel at $when" >>"sge-$task.out" || true
    done
}

# The most tasks one array job may have (max_aj_tasks; 0: no limit); where
# Grid Engine cannot be asked, arrays keep to 1000 tasks.
sge_max_array_tasks() {
    local size
    size=$(qconf -sconf 2>/dev/null | sed -n 's/^max_aj_tasks  *\([0-9][0-9]*\) *$/\1/p') || true
    if [[ -z $size ]]; then
        echo 1000
    elif ((size == 0)); then
        echo 1000000
    else
        echo "$size"
    fi
}

# The job id of each array job submitted, by its place.
array_job=()

# A failed submission deletes the array jobs already submitted, so the runs
# are queued whole or not at all.
submitted=()
sge_cancel_on_failure() {
    local status=$?
    if ((status != 0 && ${#submitted[@]} > 0)); then
        echo "sample.sge: deleting the array jobs already submitted: ${submitted[*]}" >&2
        qdel "${submitted[@]}" >/dev/null || true
    fi
}

# The job script of array k: its head (the site's #$ lines), the run set's
# directory, the submission, its runs and their base runs by task id, and the
# task's work.
sge_job_script() {
    local k=$1 id
    local -n at=$2
    "${array_kind[k]//-/_}_head"
    printf 'script_name=%q\nrun_set=%q\nsubmission=%q\nruns=(\n' "$script_name" "$run_set" "$submission"
    for id in "${!at[@]}"; do printf '    [%s]=%q\n' "$id" "${runs[at[id]]}"; done
    echo ')'
    if [[ ${array_kind[k]} == follow-up ]]; then
        echo 'bases=('
        for id in "${!at[@]}"; do printf '    [%s]=%q\n' "$id" "${runs[${base_of[at[id]]}]}"; done
        echo ')'
    fi
    study_task_code
    declare -f sge_task
    echo sge_task
}

# Submits array k: its job script goes to qsub on standard input, its tasks
# to the list of submitted tasks. A follow-up array held task by task on a
# base array has that array's task range, its other task ids padding.
array_range=()
sge_submit_array() {
    local k=$1 t id reply job name first='' last='' count=0 listed='' after
    local -a run_at=() ids=() options=()
    for t in ${array_tasks[k]}; do run_at[${t%%:*}]=${t#*:}; done
    ids=("${!run_at[@]}")
    for id in "${ids[@]}"; do
        first=${first:-${runs[run_at[id]]}}
        last=${runs[run_at[id]]}
        count=$((count + 1))
    done
    after=${array_after_array[k]}
    if [[ -n $after ]]; then
        array_range[k]=${array_range[after]}
    else
        array_range[k]=${ids[0]}-${ids[-1]}
    fi
    if [[ ${array_kind[k]} == base ]]; then name=$base_job_name; else name=$follow_up_job_name; fi
    options=(-terse -N "$name.$submission" -o /dev/null -j y -S /bin/bash -V -t "${array_range[k]}")
    [[ -z $max_running ]] || options+=(-tc "$max_running")
    if [[ -n $after ]]; then
        options+=(-hold_jid_ad "${array_job[after]}")
    elif [[ -n ${array_after_task[k]} ]]; then
        options+=(-hold_jid "${array_after_task[k]%.*}")
    fi
    if ! reply=$(sge_job_script "$k" run_at | qsub "${options[@]}"); then
        echo "sample.sge: qsub ${options[*]} failed" >&2
        return 1
    fi
    job=${reply%%.*}
    if [[ ! $job =~ ^[0-9]+$ ]]; then
        echo "sample.sge: qsub ${options[*]} gave \"$reply\" instead of a job id" >&2
        return 1
    fi
    submitted+=("$job")
    array_job[k]=$job
    for id in "${ids[@]}"; do listed+="$job.$id ${runs[run_at[id]]} $submission"$'\n'; done
    study_record_tasks "$listed"

    local what="$count ${array_kind[k]} run"
    if ((count == 1)); then what+=", $first"; else what+="s, $first to $last"; fi
    if [[ -n $after ]]; then
        if ((count == 1)); then what+=", after its base run"; else what+=", each after its base run"; fi
        what+=" in array job ${array_job[after]}"
    elif [[ -n ${array_after_task[k]} ]]; then
        what+=", after array job ${array_after_task[k]%.*}, which holds its base run"
    elif [[ ${array_kind[k]} == follow-up ]]; then
        if ((count == 1)); then what+=", whose base run has finished"; else what+=", whose base runs have finished"; fi
    fi
    echo "array job $job: $what"
}

# Submits the runs with the given indices; wait_run and wait_task say what
# each follow-up run waits for.
engine_submit() {
    local k
    (($# > 0)) || return 0
    max_tasks=$(sge_max_array_tasks)
    submission=$(date -u +%Y%m%d%H%M%S)-$$
    study_arrange "$@"
    trap sge_cancel_on_failure EXIT
    for k in "${!array_kind[@]}"; do sge_submit_array "$k"; done
}
