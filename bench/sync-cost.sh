#!/usr/bin/env bash
# Wall time of getting a run set to the disk, the two ways: one syncfs once
# every file is written (as casegen does) and fsync of each file before it
# is closed; the floor without a sync beside them, and casegen itself with
# and without its sync. Median of N runs, each in a fresh directory under
# DIR. Run by hand after `cmake --build --preset bench`:
#   bash bench/sync-cost.sh [DIR] [N]    (defaults: /var/tmp, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-/var/tmp}
runs=${2:-5}
B=$PWD/build/bench
D=$PWD/examples/study-a.deck

median_ms() {
    local times=() k scratch start
    for ((k = 0; k < runs; k++)); do
        scratch=$(mktemp -d "$dir/sync-cost-XXXXXX")
        sync
        start=$(date +%s%N)
        (cd "$scratch" && "$@" >/dev/null)
        times+=($((($(date +%s%N) - start) / 1000000)))
        rm -rf "$scratch"
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$((runs / 2 + 1))p"
}

for set in largest default; do
    floor=$B/bench/floor_${set}_run_set
    if [[ $set == largest ]]; then args=(-m "$B/bench/largest-matrix.csv" "$D"); else args=("$D"); fi
    echo "$set run set, $dir ($(df --output=fstype "$dir" | tail -n 1)), median of $runs runs, wall ms:"
    echo "  floor, no sync        $(median_ms "$floor" --stage)"
    echo "  floor, one syncfs     $(median_ms "$floor" --stage --sync=syncfs)"
    echo "  floor, fsync per file $(median_ms "$floor" --stage --sync=fsync)"
    echo "  casegen --no-sync     $(median_ms "$B/src/casegen" --no-sync "${args[@]}")"
    echo "  casegen               $(median_ms "$B/src/casegen" "${args[@]}")"
done
