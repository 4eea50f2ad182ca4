#!/bin/bash
# Submits this run set to Slurm, or tells how far it has come. Run it on a
# login node, from any directory:
#   bash sample.slurm               submits every run
#   bash sample.slurm --status      prints one line per run and a total
#   bash sample.slurm --unfinished  submits the runs that have not finished,
#                                   leaving out those still queued or running
# The runs start in the directory that holds this script. The base runs go in
# as job arrays. Each follow-up run is a task of a further array with the task
# id of its base run and the dependency aftercorr on the base array, so Slurm
# starts it only after its base run has ended successfully, and cancels it
# (kill-on-invalid-dep) when that run fails.
# Files in the run set's directory: each task appends the solver's output and
# its own lines to <run>.log and records how the solver ended in
# <run>.outcome; Slurm's own messages about a task (time limit, cancellation)
# go to slurm-<job>_<task>.out, which the run's log names; sample.slurm.jobs
# lists every task submitted, "<job>_<task> <run>".
set -euo pipefail

# Every run of the run set, in order: its name and, for a follow-up run, the
# base run it continues from.
runs=()
base_of=()
declare -A index_of=()
run() {
    index_of[$1]=${#runs[@]}
    runs+=("$1")
    base_of+=("${2:+${index_of[$2]}}")
}
