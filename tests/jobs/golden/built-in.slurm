
# ---- This run set.

run r00a00
run w00a00 r00a00
run r10a00
run w10a00 r10a00
run r10r01
run r10r02
run r10r03
run r20a00
run w20a00 r20a00
run r20r01
run r20r02
run r20r03

# The words that start the solver, the run's name after them (--solver), and
# the lines every task runs first (--task-setup).
solver='velkor-and-quorin.exec'
task_setup=()

# At most this many tasks of one job array run at once ("%N"; empty: no limit).
max_running=''

# The jobs' names, to which each submission adds its tag, and the first
# lines of the batch script of a base array and of a follow-up array.
base_job_name='base-runs'
base_head() {
    cat <<'HEAD'
#!/bin/bash
HEAD
}
follow_up_job_name='follow-ups'
follow_up_head() {
    cat <<'HEAD'
#!/bin/bash
HEAD
}

study_main "$@"
