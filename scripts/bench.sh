#!/usr/bin/env bash
# Measures casegen against the floor that writes the same run set's names
# and sizes with casegen's own file sequence from one buffer
# (bench/write_floor.cpp), both timed as whole processes in fresh
# directories, in alternating pairs, on tmpfs and on the disk; then counts
# casegen's instructions per output byte under callgrind; then runs the
# record engine benchmark. Two run sets: the 12-run default
# (examples/study-a.deck, no options) and the largest matrix
# (bench/largest-matrix.sh, with its run set record run-set.json).
#
# Run by hand, not in CI. Settings, from the environment:
#   BENCH_TMPFS=/dev/shm  BENCH_DISK=/var/tmp   scratch directories
#   BENCH_LARGEST_PAIRS=21  BENCH_DEFAULT_PAIRS=501
#   BENCH_SKIP_DEPS=1   do not run scripts/setup-deps.sh first
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)
tmpfs=${BENCH_TMPFS:-/dev/shm}
disk=${BENCH_DISK:-/var/tmp}
largest_pairs=${BENCH_LARGEST_PAIRS:-21}
default_pairs=${BENCH_DEFAULT_PAIRS:-501}

[[ -n ${BENCH_SKIP_DEPS:-} ]] || bash scripts/setup-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)" >/dev/null

build=$root/build/bench
# Two copies of one build, in two places, timed 7 % apart: every program
# timed is copied to one fresh directory first.
programs=$(mktemp -d "$tmpfs/casegen-programs-XXXXXX")
trap 'rm -rf "$programs"' EXIT
cp "$build/src/casegen" "$build/bench/floor_largest_run_set" "$build/bench/floor_default_run_set" "$programs/"
casegen=$programs/casegen
deck=$root/examples/study-a.deck
# casegen syncs its files before it puts them in place, which costs what
# the disk takes, not what casegen does: it runs with --no-sync here, and
# the floor writes under temporary names and renames them (--stage), as
# casegen does.
largest=("$casegen" --no-sync -m "$build/bench/largest-matrix.csv" "$deck")
default=("$casegen" --no-sync "$deck")
largest_floor=("$programs/floor_largest_run_set" --stage)
default_floor=("$programs/floor_default_run_set" --stage)

# Instructions of one whole process in a fresh directory (callgrind's
# total), over the bytes of all the files it wrote.
count() {
    local dir collected bytes
    dir=$(mktemp -d "$tmpfs/casegen-count-XXXXXX")
    collected=$(cd "$dir" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : *//p')
    bytes=$(find "$dir" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%.0f", s }')
    rm -rf "$dir"
    echo "${1##*/}: $collected instructions, $bytes bytes written:" \
        "$(awk -v i="$collected" -v b="$bytes" 'BEGIN { printf "%.2f", i / b }') instructions per output byte"
}

fs_type() { df --output=fstype "$1" | tail -n 1; }

echo "== load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for where in "$tmpfs" "$disk"; do
    echo "== largest matrix, $where ($(fs_type "$where"))"
    "$build/bench/paired_bench" "$where" "$largest_pairs" "${largest[@]}" -- "${largest_floor[@]}"
    echo "== 12-run default, $where ($(fs_type "$where"))"
    "$build/bench/paired_bench" "$where" "$default_pairs" "${default[@]}" -- "${default_floor[@]}"
done
echo "== instructions (callgrind), largest matrix"
count "${largest[@]}"
count "${largest_floor[@]}"
echo "== instructions (callgrind), 12-run default"
count "${default[@]}"
count "${default_floor[@]}"
echo "== load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== record engine"
"$build/bench/record_engine_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
