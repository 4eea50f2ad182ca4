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

# At most this many tasks of one job array run at once ("%N"; empty: no limit).
max_running=''

# The first lines of the batch script of a base array and of a follow-up
# array: the job name and the site's options.
base_head() {
    cat <<'HEAD'
#!/bin/bash
#SBATCH --job-name=base-runs
HEAD
}
follow_up_head() {
    cat <<'HEAD'
#!/bin/bash
#SBATCH --job-name=follow-ups
HEAD
}

