
# ---- The study: its runs, what became of each, and what is left to run. The
# engine's part above gives the engine_* functions (its own options, where the
# script may run, what the queue holds, why a task ended, submitting and
# cancelling), the script's name, the command that lists the queue, the list
# of submitted tasks, and the first task id of a job array; the part below,
# the runs, the solver and the lines every task runs first.

# Every run of the run set, in order: its name and, for a follow-up run, the
# base run it continues from (its index).
runs=()
base_of=()
declare -A index_of=()
run() {
    index_of[$1]=${#runs[@]}
    runs+=("$1")
    base_of+=("${2:+${index_of[$2]}}")
}

# A task's work, on the compute node, in the run set's directory: runs the
# solver on RUN, appending all output to RUN.log, and records the outcome in
# RUN.outcome: the exit status, the task and its submission, the size and
# checksum of RUN.dat as the run started and, for a follow-up run, the result
# of its base run BASE that it continued from. A follow-up run whose base run
# has no result for the base's current input does not start. Interrupted
# (SIGINT, as Ctrl-C sends), the task lets the solver end and records no
# outcome: the run has not finished.
#   study_task RUN BASE TASK SUBMISSION WHERE MESSAGES
study_task() {
    local run=$1 base=$2 task=$3 submission=$4 where=$5 messages=$6 status=0 dat based_on='' record stopped=''
    if [[ -n $base ]] && ! based_on=$(study_result "$base"); then
        echo "$script_name: not started: its base run $base has no result for its current input" |
            tee -a "$run.log"
        exit 1
    fi
    exec >>"$run.log" 2>&1
    dat=$(study_dat_sum "$run.dat")
    echo "$script_name: $run started as job $task on $where at $(date '+%F %T %z'); $messages"
    trap 'stopped=yes' INT
    study_solve "$run" || status=$?
    if [[ -n $stopped ]]; then
        echo "$script_name: $run interrupted (exit status $status) at $(date '+%F %T %z'); no outcome recorded"
        exit 130
    fi
    echo "$script_name: $run ended with exit status $status at $(date '+%F %T %z')"
    record="exit-status=$status job=$task submission=$submission dat=$dat"
    if [[ -n $base ]]; then
        read -r -a based_on <<<"$based_on"
        record+=" base-job=${based_on[0]} base-submission=${based_on[1]} base-dat=${based_on[2]}"
    fi
    # Written whole under a name of its own, then renamed over the old
    # outcome, so that a reader never sees half of one, also on a shared file
    # system.
    if ! { echo "$record" >"$run.outcome.$task" && mv -f -- "$run.outcome.$task" "$run.outcome"; }; then
        echo "$script_name: the outcome of $run could not be recorded"
    fi
    exit "$status"
}

# The task's setup lines, each in turn, then the solver on RUN: the exit
# status of the first setup line that fails (the solver does not start),
# else the solver's.
#   study_solve RUN
study_solve() {
    local study_line study_status
    for study_line in "${task_setup[@]}"; do
        eval "$study_line" || {
            study_status=$?
            echo "$script_name: the task setup line $study_line ended with exit status $study_status;" \
                "the solver was not started"
            return "$study_status"
        }
    done
    eval "$solver"' "$1"'
}

# What an engine's batch script needs for study_task: the solver, the setup
# lines and the functions of a task's work.
study_task_code() {
    declare -p solver task_setup
    declare -f study_task study_solve study_dat_sum study_read_outcome study_result
}

# The size and checksum of FILE as "<size>,<cksum>"; "none" without it.
study_dat_sum() {
    local sum size
    if read -r sum size < <(cksum <"$1" 2>/dev/null) && [[ -n $size ]]; then
        echo "$size,$sum"
    else
        echo none
    fi
}

# Reads RUN.outcome into outcome[status], [job], [submission], [dat] and,
# for a follow-up run, [base] ("<job> <submission> <dat>" of the base result
# it continued from). Fails when there is none, or one of another form.
study_read_outcome() {
    local field
    local -a fields=()
    declare -gA outcome=()
    [[ -f $1.outcome ]] || return 1
    read -r -a fields <"$1.outcome" || ((${#fields[@]} > 0)) || return 1
    local -A f=()
    for field in "${fields[@]}"; do f[${field%%=*}]=${field#*=}; done
    outcome=([status]=${f[exit-status]-} [job]=${f[job]-} [submission]=${f[submission]-} [dat]=${f[dat]-} [base]='')
    if [[ -n ${f[base-job]-} ]]; then outcome[base]="${f[base-job]} ${f[base-submission]-} ${f[base-dat]-}"; fi
    [[ ${outcome[status]} =~ ^[0-9]+$ && -n ${outcome[job]} && -n ${outcome[submission]} && -n ${outcome[dat]} ]]
}

# The result of RUN as a follow-up run continues from it, "<job> <submission>
# <dat>": its outcome when the run ended with exit status 0 on its current
# input. Fails otherwise.
study_result() {
    study_read_outcome "$1" && [[ ${outcome[status]} == 0 && ${outcome[dat]} == "$(study_dat_sum "$1.dat")" ]] &&
        echo "${outcome[job]} ${outcome[submission]} ${outcome[dat]}"
}

# The tasks of every submission, from the list that submitting appends to:
# "<job>_<task> <run> <submission>" a line. The latest task of each run and
# its submission; every task with its submission.
declare -A latest_task=() latest_submission=() listed_submission=()
study_read_jobs() {
    local task run submission
    [[ -f $jobs_file ]] || return 0
    while read -r task run submission; do
        [[ -n $task && -n ${run-} ]] || continue
        latest_task[$run]=$task
        latest_submission[$run]=${submission-}
        listed_submission[$task]=${submission-}
    done <"$jobs_file"
}

# Appends one submitted task to the list.
study_record_tasks() {
    printf '%s' "$1" >>"$jobs_file"
}

# What the queue holds, filled by engine_ask_queue: for a task, queued,
# running or ended, and the submission it belongs to.
declare -A queue_state=() queue_submission=()
queue_known=no
study_ask_queue() {
    [[ $queue_known == yes ]] && return 0
    engine_ask_queue || return 1
    queue_known=yes
}

# Sets in_queue to the state the queue gives TASK of SUBMISSION: queued,
# running, ended, or empty when the queue does not hold it, or holds another
# job by its number (a submission of an empty name is taken by number).
in_queue=''
study_queue_state() {
    local task=$1 submission=$2
    in_queue=${queue_state[$task]-}
    [[ -z $submission || ${queue_submission[$task]-} == "$submission" ]] || in_queue=''
}

# The study's tasks that are queued or running now, one per line.
study_tasks_in_queue() {
    local task
    for task in "${!listed_submission[@]}"; do
        study_queue_state "$task" "${listed_submission[$task]}"
        if [[ $in_queue == queued || $in_queue == running ]]; then echo "$task"; fi
    done
}

# What became of each run: state[i] is finished, failed, queued, running,
# unfinished or unknown (the queue could not be asked); detail[i] the rest of
# its status line.
state=()
detail=()
study_read_states() {
    local i run b crc size name task submission o_job asked=yes
    local -A dat_now=() result_of=()
    local -a ended=() ended_run=()
    # Every run's input as it stands: an outcome holds only for the .dat it ran.
    while read -r crc size name; do
        dat_now[${name%.dat}]="$size,$crc"
    done < <(((${#runs[@]} == 0)) || cksum -- "${runs[@]/%/.dat}" 2>/dev/null || true)
    study_read_jobs
    if ((${#latest_task[@]} > 0)) && ! study_ask_queue; then asked=no; fi
    for i in "${!runs[@]}"; do
        run=${runs[i]}
        task=${latest_task[$run]-}
        submission=${latest_submission[$run]-}
        state[i]=unfinished
        detail[i]=''
        if ! study_read_outcome "$run"; then outcome=([job]=''); fi
        o_job=${outcome[job]}
        # The latest attempt tells: an outcome of an earlier one does not
        # stand in for it.
        if [[ -n $task && ($o_job != "$task" || ${outcome[submission]} != "${submission:-${outcome[submission]}}") ]]; then
            if [[ $asked == no ]]; then
                state[i]=unknown
                detail[i]=" (job $task: the queue could not be asked)"
                continue
            fi
            study_queue_state "$task" "$submission"
            if [[ $in_queue == queued || $in_queue == running ]]; then
                state[i]=$in_queue
                detail[i]=" (job $task)"
            else
                ended+=("$task" "$submission")
                ended_run+=("$i")
            fi
            continue
        fi
        [[ -n $o_job ]] || continue
        if [[ ${dat_now[$run]-none} != "${outcome[dat]}" ]]; then
            detail[i]=" (its input changed after job $o_job)"
            continue
        fi
        if [[ ${outcome[status]} != 0 ]]; then
            state[i]=failed
            detail[i]=" with exit status ${outcome[status]} (job $o_job)"
            continue
        fi
        b=${base_of[i]}
        if [[ -n $b ]]; then
            if [[ ${state[b]} != finished ]]; then
                detail[i]=" (must run again after its base run ${runs[b]})"
                continue
            fi
            if [[ ${outcome[base]} != "${result_of[$b]}" ]]; then
                detail[i]=" (must run again: its base run ${runs[b]} ran again)"
                continue
            fi
        fi
        state[i]=finished
        detail[i]=" (job $o_job)"
        result_of[$i]="$o_job ${outcome[submission]} ${outcome[dat]}"
    done
    # Why the latest attempts that left no outcome ended.
    if ((${#ended_run[@]} > 0)); then
        engine_reasons "${ended[@]}"
        for i in "${ended_run[@]}"; do
            task=${latest_task[${runs[i]}]}
            detail[i]=" (job $task: ${task_reason[$task]:-ended without an outcome})"
        done
    fi
    [[ $asked == yes ]]
}

study_print_status() {
    local i finished=0 failed=0 unfinished=0 queued=0 running=0 unknown=0 total
    for i in "${!runs[@]}"; do
        case ${state[i]} in
        finished) echo "${runs[i]} finished${detail[i]}"; finished=$((finished + 1)) ;;
        failed) echo "${runs[i]} failed${detail[i]}"; failed=$((failed + 1)) ;;
        queued) echo "${runs[i]} queued${detail[i]}"; queued=$((queued + 1)) ;;
        running) echo "${runs[i]} running${detail[i]}"; running=$((running + 1)) ;;
        unknown) echo "${runs[i]} unknown${detail[i]}"; unknown=$((unknown + 1)) ;;
        *) echo "${runs[i]} not finished${detail[i]}"; unfinished=$((unfinished + 1)) ;;
        esac
    done
    total="${#runs[@]} runs: $finished finished, $failed failed, $unfinished not finished, $queued queued, $running running"
    ((unknown == 0)) || total+=", $unknown unknown"
    echo "$total"
}

# What each run to submit waits for: wait_run[i], a base run submitted with
# it; wait_task[i], a base run's task from an earlier submission.
declare -A wait_run=() wait_task=()
study_submit() {
    local i b
    local -A going=()
    for i in "$@"; do going[$i]=1; done
    for i in "$@"; do
        b=${base_of[i]}
        [[ -n $b ]] || continue
        if [[ -n ${going[$b]-} ]]; then
            wait_run[$i]=$b
        elif [[ ${state[b]-} == queued || ${state[b]-} == running ]]; then
            wait_task[$i]=${latest_task[${runs[b]}]}
        fi
    done
    engine_submit "$@"
}

study_usage() {
    echo "usage: bash $script_name ${engine_usage}[--status | --unfinished | --cancel]" >&2
    exit 2
}

# The job arrays of one submission, in the order they are submitted: kind
# (base or follow-up), tasks ("<task id>:<run index> ..."), and what they wait
# for: the array (by its place here) whose task of the same id each task
# waits for, or the one task of an earlier submission.
array_kind=()
array_tasks=()
array_after_array=()
array_after_task=()
# The most tasks of one job array; the engine asks before it arranges.
max_tasks=1000
study_new_array() {
    array_kind+=("$1")
    array_tasks+=('')
    array_after_array+=("$2")
    array_after_task+=("$3")
}

# Arranges the runs with the given indices, in run set order, for an engine
# of job arrays whose task ids start at first_task_id. Base runs fill arrays
# of max_tasks tasks. A follow-up whose base run goes in with it takes its
# base run's task id in a follow-up array of its base array (the n-th
# follow-up of one base run in the n-th such array); one whose base run is
# queued or running from an earlier submission waits for that task; any
# other, its base run having finished, goes into arrays that wait for
# nothing.
study_arrange() {
    local i b id key layer bases_in=0 free=0 free_array=-1
    local -A task_id=() array_of=() layers=() array_at=()
    for i in "$@"; do
        [[ -z ${base_of[i]} ]] || continue
        id=$((bases_in % max_tasks))
        ((id != 0)) || study_new_array base '' ''
        id=$((id + first_task_id))
        task_id[$i]=$id
        array_of[$i]=$((${#array_kind[@]} - 1))
        array_tasks[-1]+=" $id:$i"
        bases_in=$((bases_in + 1))
    done
    for i in "$@"; do
        b=${base_of[i]}
        [[ -n $b ]] || continue
        if [[ -n ${wait_run[$i]-} ]]; then
            layer=${layers[$b]-0}
            layers[$b]=$((layer + 1))
            key="${array_of[$b]} $layer"
            if [[ -z ${array_at[$key]-} ]]; then
                array_at[$key]=${#array_kind[@]}
                study_new_array follow-up "${array_of[$b]}" ''
            fi
            array_tasks[${array_at[$key]}]+=" ${task_id[$b]}:$i"
        elif [[ -n ${wait_task[$i]-} ]]; then
            study_new_array follow-up '' "${wait_task[$i]}"
            array_tasks[-1]=" $first_task_id:$i"
        else
            id=$((free % max_tasks))
            if ((id == 0)); then
                free_array=${#array_kind[@]}
                study_new_array follow-up '' ''
            fi
            array_tasks[free_array]+=" $((id + first_task_id)):$i"
            free=$((free + 1))
        fi
    done
}

study_main() {
    local mode=all i tasks
    local -a todo=()
    while (($# > 0)); do
        case $1 in
        --status | --unfinished | --cancel)
            [[ $mode == all ]] || study_usage
            mode=${1#--}
            shift
            ;;
        *)
            engine_option "$@" || study_usage
            shift "$engine_shift"
            ;;
        esac
    done
    engine_check_place

    # The run set's directory, also when its name ends in a newline (which
    # $(...) would drop).
    local script=${BASH_SOURCE[0]} here
    if [[ $script == */* ]]; then here=${script%/*}; else here=.; fi
    run_set=$(CDPATH='' cd -- "${here:-/}" && pwd -P && echo .)
    run_set=${run_set%$'\n.'}
    cd -- "$run_set"

    case $mode in
    status)
        study_read_states || {
            study_print_status
            echo "$script_name: $queue_command failed, so which runs are queued or running is not known" >&2
            return 1
        }
        study_print_status
        ;;
    cancel)
        study_read_jobs
        if ((${#listed_submission[@]} > 0)) && ! study_ask_queue; then
            echo "$script_name: $queue_command failed, so which tasks are queued or running is not known; nothing cancelled" >&2
            return 1
        fi
        mapfile -t tasks < <(study_tasks_in_queue | sort -V)
        if ((${#tasks[@]} == 0)); then
            echo "$script_name: no task of the study is queued or running; nothing cancelled"
            return 0
        fi
        engine_cancel "${tasks[@]}"
        echo "$script_name: cancelled ${#tasks[@]} queued or running task$( ((${#tasks[@]} == 1)) || echo s)"
        ;;
    all)
        if ((${#runs[@]} == 0)); then
            echo "$script_name: the run set has no runs; nothing submitted"
            return 0
        fi
        study_read_jobs
        if ((${#listed_submission[@]} > 0)); then
            if ! study_ask_queue; then
                echo "$script_name: $queue_command failed, so whether tasks of the study are queued or running is not" \
                    "known; nothing submitted (bash $script_name --unfinished submits what has not finished," \
                    "--cancel cancels what is queued or running)" >&2
                return 1
            fi
            mapfile -t tasks < <(study_tasks_in_queue)
            if ((${#tasks[@]} > 0)); then
                echo "$script_name: ${#tasks[@]} task$( ((${#tasks[@]} == 1)) || echo s) of the study" \
                    "$( ((${#tasks[@]} == 1)) && echo is || echo are) queued or running; nothing submitted" \
                    "(bash $script_name --unfinished submits what has not finished, --cancel cancels what is" \
                    "queued or running)" >&2
                return 1
            fi
        fi
        study_submit "${!runs[@]}"
        ;;
    unfinished)
        if ! study_read_states; then
            echo "$script_name: $queue_command failed, so which runs are queued or running is not known; nothing submitted" >&2
            return 1
        fi
        for i in "${!runs[@]}"; do
            [[ ${state[i]} == unfinished || ${state[i]} == failed ]] && todo+=("$i")
        done
        if ((${#todo[@]} > 0)); then
            study_submit "${todo[@]}"
        elif [[ " ${state[*]} " == *" queued "* || " ${state[*]} " == *" running "* ]]; then
            echo "$script_name: every run has finished or is queued or running; nothing submitted"
        else
            echo "$script_name: every run has finished; nothing submitted"
        fi
        ;;
    esac
}
