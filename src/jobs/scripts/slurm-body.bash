# The rest of every batch script, after its table of runs by task id: the
# task runs the solver on its run, appends all output to <run>.log, records
# the outcome in <run>.outcome and ends with the solver's exit status.
task_body() {
    cat <<'TASK'
run=${runs[$SLURM_ARRAY_TASK_ID]:?no run for this array task}
task=${SLURM_ARRAY_JOB_ID}_$SLURM_ARRAY_TASK_ID
exec >>"$run.log" 2>&1
# The input as it stands when the run starts: the outcome holds for it only.
dat=$(stat -c '%s %.9Y' -- "$run.dat" 2>/dev/null) || dat='none none'
echo "sample.slurm: $run started as job $task on ${SLURMD_NODENAME:-$HOSTNAME} at $(date '+%F %T %z');" \
    "Slurm's messages about this task go to slurm-$task.out"
status=0
velkor-and-quorin.exec "$run" || status=$?
echo "sample.slurm: $run ended with exit status $status at $(date '+%F %T %z')"
# Written whole under a name of its own, then renamed over the old outcome,
# so that a reader never sees half of one, also on a shared file system.
if ! { printf 'exit-status=%s job=%s dat-size=%s dat-mtime=%s\n' "$status" "$task" "${dat% *}" "${dat#* }" \
        >"$run.outcome.$SLURM_JOB_ID" && mv -f -- "$run.outcome.$SLURM_JOB_ID" "$run.outcome"; }; then
    echo "sample.slurm: the outcome of $run could not be recorded"
fi
exit "$status"
TASK
}

usage() {
    echo "usage: bash sample.slurm [--status | --unfinished]" >&2
    exit 2
}
mode=all
case $# in
0) ;;
1) case $1 in
   --status) mode=status ;;
   --unfinished) mode=unfinished ;;
   *) usage ;;
   esac ;;
*) usage ;;
esac

# The run set's directory, also when its name ends in a newline (which $(...)
# would drop).
script=${BASH_SOURCE[0]}
if [[ $script == */* ]]; then here=${script%/*}; else here=.; fi
run_set=$(CDPATH='' cd -- "${here:-/}" && pwd -P && echo .)
run_set=${run_set%$'\n.'}
cd -- "$run_set"
jobs_file=sample.slurm.jobs

# What became of each run: state[i] is finished, failed, queued, running or
# unfinished; detail[i] the job and task, after the exit status for a run
# that ended.
state=()
detail=()
read_states() {
    local i run size mtime status job id slurm_state listing
    local -A dat_now=() run_of_task=()
    # An outcome counts only while the .dat it ran is still there unchanged.
    while read -r run size mtime; do
        dat_now[${run%.dat}]="$size $mtime"
    done < <(stat -c '%n %s %.9Y' -- "${runs[@]/%/.dat}" 2>/dev/null || true)
    for i in "${!runs[@]}"; do
        run=${runs[i]}
        state[i]=unfinished
        detail[i]=''
        if [[ ! -f $run.outcome ]] || ! read -r status job size mtime <"$run.outcome"; then continue; fi
        [[ ${dat_now[$run]-} == "${size#dat-size=} ${mtime#dat-mtime=}" ]] || continue
        status=${status#exit-status=}
        if [[ $status == 0 ]]; then state[i]=finished; else state[i]=failed; fi
        detail[i]="$status ${job#job=}"
    done
    # Tasks of earlier submissions that Slurm still holds.
    [[ -s $jobs_file ]] || return 0
    while read -r id run; do [[ -z $id ]] || run_of_task[$id]=$run; done <"$jobs_file"
    if ! listing=$(squeue --noheader --array --user="$(id -un)" --format='%i %T'); then
        echo "sample.slurm: squeue failed, so which runs are queued or running is not known" >&2
        return 1
    fi
    while read -r id slurm_state; do
        [[ -n $id ]] || continue
        run=${run_of_task[$id]-}
        [[ -n $run ]] || continue
        i=${index_of[$run]-}
        [[ -n $i && ${state[i]} != finished ]] || continue
        case $slurm_state in
        PENDING | REQUEUE* | RESV_DEL_HOLD) state[i]=queued ;;
        *) state[i]=running ;;
        esac
        detail[i]=$id
    done <<<"$listing"
}

print_status() {
    local i finished=0 failed=0 unfinished=0 queued=0 running=0
    for i in "${!runs[@]}"; do
        case ${state[i]} in
        finished) echo "${runs[i]} finished (job ${detail[i]#* })"; finished=$((finished + 1)) ;;
        failed) echo "${runs[i]} failed with exit status ${detail[i]%% *} (job ${detail[i]#* })"
            failed=$((failed + 1)) ;;
        queued) echo "${runs[i]} queued (job ${detail[i]})"; queued=$((queued + 1)) ;;
        running) echo "${runs[i]} running (job ${detail[i]})"; running=$((running + 1)) ;;
        *) echo "${runs[i]} not finished"; unfinished=$((unfinished + 1)) ;;
        esac
    done
    echo "${#runs[@]} runs: $finished finished, $failed failed, $unfinished not finished," \
        "$queued queued, $running running"
}

# Task ids of one array run from 0 to MaxArraySize - 1; where the cluster
# cannot be asked, arrays keep to 1000 tasks.
max_array_tasks() {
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

# The job arrays of one submission, in the order they are submitted: kind
# (base or follow-up), tasks ("<task id>:<run index> ..."), and what they wait
# for: the array (by its place here) whose task of the same id each task
# waits for, or the one task of an earlier submission.
array_kind=()
array_tasks=()
array_after_array=()
array_after_task=()
array_job=()
new_array() {
    array_kind+=("$1")
    array_tasks+=('')
    array_after_array+=("$2")
    array_after_task+=("$3")
}

# Arranges the runs with the given indices, in run set order. Base runs fill
# arrays of max_tasks tasks. A follow-up whose base run goes in with it takes
# its base run's task id in a follow-up array of its base array (the n-th
# follow-up of one base run in the n-th such array); one whose base run has
# finished goes into arrays that wait for nothing; one whose base run is
# queued or running from an earlier submission waits for that task.
arrange() {
    local i b id key layer bases=0 free=0 free_array=-1
    local -A task_id=() array_of=() layers=() array_at=()
    for i in "$@"; do
        [[ -z ${base_of[i]} ]] || continue
        id=$((bases % max_tasks))
        ((id != 0)) || new_array base '' ''
        task_id[$i]=$id
        array_of[$i]=$((${#array_kind[@]} - 1))
        array_tasks[-1]+=" $id:$i"
        bases=$((bases + 1))
    done
    for i in "$@"; do
        b=${base_of[i]}
        [[ -n $b ]] || continue
        if [[ -n ${array_of[$b]-} ]]; then
            layer=${layers[$b]-0}
            layers[$b]=$((layer + 1))
            key="${array_of[$b]} $layer"
            if [[ -z ${array_at[$key]-} ]]; then
                array_at[$key]=${#array_kind[@]}
                new_array follow-up "${array_of[$b]}" ''
            fi
            array_tasks[${array_at[$key]}]+=" ${task_id[$b]}:$i"
        elif [[ ${state[b]} == finished ]]; then
            id=$((free % max_tasks))
            if ((id == 0)); then
                free_array=${#array_kind[@]}
                new_array follow-up '' ''
            fi
            array_tasks[free_array]+=" $id:$i"
            free=$((free + 1))
        else
            new_array follow-up '' "${detail[b]}"
            array_tasks[-1]=" 0:$i"
        fi
    done
}

# A failed submission cancels the arrays already submitted, so the runs are
# queued whole or not at all.
submitted=()
cancel_on_failure() {
    local status=$?
    if ((status != 0 && ${#submitted[@]} > 0)); then
        echo "sample.slurm: cancelling the job arrays already submitted: ${submitted[*]}" >&2
        scancel "${submitted[@]}" || true
    fi
}
trap cancel_on_failure EXIT

# Submits array k: its batch script goes to sbatch on standard input, its
# tasks to the list of submitted tasks.
submit_array() {
    local k=$1 t id reply ids first='' last='' count=0 table='' listed=''
    local -a run_at=() options=()
    for t in ${array_tasks[k]}; do run_at[${t%%:*}]=${t#*:}; done
    for id in "${!run_at[@]}"; do
        table+="    [$id]='${runs[run_at[id]]}'"$'\n'
        first=${first:-${runs[run_at[id]]}}
        last=${runs[run_at[id]]}
        count=$((count + 1))
    done
    ids=$(array_ids "${!run_at[@]}")
    options=(--array="$ids$max_running")
    if [[ -n ${array_after_array[k]} ]]; then
        options+=(--dependency="aftercorr:${array_job[${array_after_array[k]}]}" --kill-on-invalid-dep=yes)
    elif [[ -n ${array_after_task[k]} ]]; then
        options+=(--dependency="afterok:${array_after_task[k]}" --kill-on-invalid-dep=yes)
    fi
    if ! reply=$({ "${array_kind[k]//-/_}_head"; echo 'runs=('; printf '%s' "$table"; echo ')'; task_body; } |
        sbatch --parsable --chdir="$run_set" --output=slurm-%A_%a.out --open-mode=append "${options[@]}"); then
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
    for id in "${!run_at[@]}"; do listed+="${reply}_$id ${runs[run_at[id]]}"$'\n'; done
    printf '%s' "$listed" >>"$jobs_file"

    local what="$count ${array_kind[k]} run"
    ((count == 1)) && what+=", $first" || what+="s, $first to $last"
    if [[ -n ${array_after_array[k]} ]]; then
        ((count == 1)) && what+=", after its base run" || what+=", each after its base run"
        what+=" in job array ${array_job[${array_after_array[k]}]}"
    elif [[ -n ${array_after_task[k]} ]]; then
        what+=", after its base run in job ${array_after_task[k]}"
    elif [[ ${array_kind[k]} == follow-up ]]; then
        ((count == 1)) && what+=", whose base run has finished" || what+=", whose base runs have finished"
    fi
    echo "job array $reply: $what"
}

# Task ids as sbatch's --array takes them, runs of consecutive ids as ranges:
# "0-8", "0-1,5".
array_ids() {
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

submit() {
    if (($# == 0)); then
        return
    fi
    max_tasks=$(max_array_tasks)
    arrange "$@"
    local k
    for k in "${!array_kind[@]}"; do submit_array "$k"; done
}

todo=()
case $mode in
status)
    read_states
    print_status
    ;;
all)
    if ((${#runs[@]} == 0)); then
        echo "sample.slurm: the run set has no runs; nothing submitted"
    fi
    submit "${!runs[@]}"
    ;;
unfinished)
    read_states
    for i in "${!runs[@]}"; do
        [[ ${state[i]} == unfinished || ${state[i]} == failed ]] && todo+=("$i")
    done
    if ((${#todo[@]} > 0)); then
        submit "${todo[@]}"
    elif [[ " ${state[*]} " == *" queued "* || " ${state[*]} " == *" running "* ]]; then
        echo "sample.slurm: every run has finished or is queued or running; nothing submitted"
    else
        echo "sample.slurm: every run has finished; nothing submitted"
    fi
    ;;
esac
