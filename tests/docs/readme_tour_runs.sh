#!/usr/bin/env bash
# The README's tour runs as pasted: its sh blocks, from "## A short tour" to
# the next section, in order in one bash, in a fresh copy of the source tree
# where the program stands where scripts/run-example.sh builds it. The
# solver, mpirun and module are stand-ins on the PATH (the tour's engines
# start them). The Slurm block runs only with CASEGEN_README_SLURM=1 where a
# Slurm controller answers (scripts/checks/slurm-cluster.sh runs the tour so),
# else it is skipped with a line that says so. Afterwards the copy may hold
# new files only in folders git ignores.
# usage: readme_tour_runs.sh SOURCE_DIR PROGRAM
set -euo pipefail
src=$1 program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/casegen tools=$work/tools
mkdir "$copy" "$tools"

# The tree as a clone has it: no build, nothing git ignores.
tar -C "$src" --exclude=./build --exclude=./.git --exclude-vcs-ignores -cf - . | tar -C "$copy" -xf -
mkdir -p "$copy/build/release/src"
cp "$program" "$copy/build/release/src/casegen"
have_git=false
if command -v git >/dev/null; then
    have_git=true
    git -C "$copy" init -q
    git -C "$copy" add -A
    git -C "$copy" -c user.name=tour -c user.email=tour@example.org commit -qm tour
fi

printf '#!/bin/sh\necho "solver stand-in: $*"\n' >"$tools/velkor-and-quorin.exec"
printf '#!/bin/sh\nshift 2\nexec "$@"\n' >"$tools/mpirun"  # mpirun -np N COMMAND...
printf '#!/bin/sh\nexit 0\n' >"$tools/module"
chmod +x "$tools"/*

# The Slurm block submits to partition long: only on a cluster that has one.
slurm_up=false
if [ "${CASEGEN_README_SLURM:-}" = 1 ] && command -v scontrol >/dev/null && scontrol ping 2>/dev/null | grep -q UP
then
    slurm_up=true
fi

# One script of the blocks, each announced by its README line.
awk -v slurm_up="$slurm_up" '
    /^## / { tour = ($0 == "## A short tour") }
    !tour { next }
    /^```sh$/ { block = ""; start = NR + 1; inside = 1; next }
    inside && /^```$/ {
        inside = 0
        if (block ~ /sample\.slurm/ && slurm_up != "true") {
            printf "echo \"readme tour: skipped the Slurm block at README line %d: scripts/checks/slurm-cluster.sh runs it (CASEGEN_README_SLURM=1, where a Slurm cluster with a partition long answers)\"\n", start
            next
        }
        printf "tour_line=%d\n%s", start, block
        next
    }
    inside { block = block $0 "\n" }
' "$copy/README.md" >"$work/tour.sh"
grep -q '^tour_line=' "$work/tour.sh" || { echo "readme tour: no sh block in the tour of README.md"; exit 1; }

# A bash of its own: set -e holds in it whatever the caller tests.
cat >"$work/run.sh" <<'END'
tour_line=0
trap 'echo "readme tour: the block at README line $tour_line failed (status $?) at: $BASH_COMMAND"' ERR
set -eE
END
cat "$work/tour.sh" >>"$work/run.sh"
status=0
(cd "$copy" && PATH="$tools:$PATH" bash "$work/run.sh") >"$work/log" 2>&1 || status=1
grep '^readme tour:' "$work/log" || true
if [ $status != 0 ]; then
    cat "$work/log"
    exit 1
fi
if $have_git; then
    left=$(git -C "$copy" status --porcelain --untracked-files=all)
    if [ -n "$left" ]; then
        echo "readme tour: files left in the checkout outside the folders git ignores:"
        echo "$left" | head -20
        exit 1
    fi
fi
echo "readme tour: $(grep -c '^tour_line=' "$work/tour.sh") blocks ran as pasted"
