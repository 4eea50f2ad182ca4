#!/usr/bin/env bash
# The generated job list is a working C-shell script: with a stand-in solver
# on PATH that logs its arguments, running sample.qjob must start the solver
# once per run, in the order of the run set, with each run's name.
#   CASEGEN_RELEASE_DIR  build of the program (default build/release)
set -euo pipefail
cd "$(dirname "$0")/../.."

program=$(realpath "${CASEGEN_RELEASE_DIR:-build/release}/src/casegen")
[[ -x $program ]] || { echo "job-list-runs: no program at $program" >&2; exit 1; }
command -v tcsh >/dev/null || { echo "job-list-runs: tcsh not found" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/runs"

cat >"$work/bin/velkor-and-quorin.exec" <<STUB
#!/bin/sh
# Stand-in solver: one log line per start, its arguments separated by '|'.
(IFS='|'; printf '%s\n' "\$*") >>"$work/solver.log"
STUB
chmod +x "$work/bin/velkor-and-quorin.exec"

deck=$(realpath examples/study-a.deck)
(cd "$work/runs" && "$program" <"$deck")

expected="r00a00 w00a00 r10a00 w10a00 r10r01 r10r02 r10r03 r20a00 w20a00 r20r01 r20r02 r20r03"
failed=0
check_log() {  # how the job list was run
    local got
    got=$(tr '\n' ' ' <"$work/solver.log" | sed 's/ $//')
    if [[ $got != "$expected" ]]; then
        echo "job-list-runs: $1 started the solver with: $got"
        echo "job-list-runs: expected: $expected"
        failed=1
    else
        echo "job-list-runs: $1: 12 solver starts, one per run, in order"
    fi
    rm -f "$work/solver.log"
}

# As a C-shell script read by tcsh.
(cd "$work/runs" && PATH="$work/bin:$PATH" tcsh -f sample.qjob </dev/null)
check_log "tcsh -f sample.qjob"

# As an executable script, through its own first line: a new job list is
# created executable (0777 less the umask).
if [[ ! -x $work/runs/sample.qjob ]]; then
    echo "job-list-runs: sample.qjob was not created executable"
    failed=1
elif [[ -x /bin/csh ]]; then
    (cd "$work/runs" && PATH="$work/bin:$PATH" ./sample.qjob </dev/null)
    check_log "./sample.qjob"
fi

((failed == 0))
