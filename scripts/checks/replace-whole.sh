#!/usr/bin/env bash
# A run set directory never loses a user's file, whatever stops a call. Each
# round: an earlier study with its record, a user's file beside it and a
# same-size edit (its time set back) of one of the study's files that the
# later studies do not write; a large study killed with SIGKILL at a random
# moment; then a small study run to its end. After it the directory must
# hold exactly the small study, byte for byte as a clean run writes it, its
# record, and the user's two files. Rounds on the disk, and on an ext2 file
# system with 1-second timestamps (128-byte inodes, on a loop device) where
# this machine lets it be mounted (root).
#   CASEGEN_RELEASE_DIR     build of the program (default build/release)
#   CASEGEN_KILL_ROUNDS     rounds on each file system (default 20)
set -euo pipefail
cd "$(dirname "$0")/../.."

program=$(realpath "${CASEGEN_RELEASE_DIR:-build/release}/src/casegen")
[[ -x $program ]] || { echo "replace-whole: no program at $program" >&2; exit 1; }
rounds=${CASEGEN_KILL_ROUNDS:-20}
deck=$(realpath examples/study-a.deck)

work=$(mktemp -d)
mounted=''
cleanup() {
    [[ -z $mounted ]] || umount "$mounted" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The large study: 12 heels of 25 sets of 20 speeds (300 runs, 624 files);
# the small one: two runs at heel 30 and one at heel 40; the earlier one:
# study A's built-in matrix.
awk 'BEGIN { print "heel,set,speed,yaw,dkeel,drudr"
    for (g = 0; g < 12; ++g) for (s = 1; s <= 25; ++s) for (c = 0; c < 20; ++c)
        printf "%d,%d,%d.%d,%d,%d,%d\n", g * 4 + 50, s, int(c / 2), (c % 2) * 5, s % 5, s % 3, s % 2 }' >"$work/large.csv"
printf 'heel,set,speed,yaw,dkeel,drudr\n30,1,0,0,0,0\n30,2,8,2,5,2\n40,1,6,0,0,0\n' >"$work/small.csv"

# The small study as a clean call writes it.
mkdir "$work/clean"
(cd "$work/clean" && "$program" -m "$work/small.csv" "$deck")
expected=$(cd "$work/clean" && ls -A | grep -v '^\.casegen-lock$' | sort)

# How long the large study takes here (in ms): the kills fall anywhere in it.
duration_ms() {  # duration_ms DIR
    local start end
    start=$(date +%s%N)
    (cd "$1" && "$program" -m "$work/large.csv" "$deck" 2>/dev/null)
    end=$(date +%s%N)
    echo $(((end - start) / 1000000 + 1))
}

failures=0
before_switch=0 while_switching=0 after_switch=0
round() {  # round DIR N
    local dir=$1 n=$2
    rm -rf "$dir" && mkdir "$dir"
    (cd "$dir" && "$program" --record "$deck")
    echo "the user's notes" >"$dir/notes.txt"
    # The same size, an earlier time: only the content tells it from casegen's.
    local edited="$dir/r10r01.clt" size
    size=$(stat -c %s "$edited")
    sed 's/r10/R10/' "$edited" >"$work/edit" && cat "$work/edit" >"$edited"
    [[ $(stat -c %s "$edited") == "$size" ]] || { echo "replace-whole: the edit changed the size"; exit 1; }
    touch -d '2001-01-01 00:00:00' "$edited"
    cp "$edited" "$work/edited-copy"

    (cd "$dir" && exec "$program" -m "$work/large.csv" "$deck" 2>"$work/large.err") &
    local pid=$! delay=$((RANDOM * 32768 + RANDOM))
    delay=$((delay % (large_ms * 11 / 10)))
    sleep "$((delay / 1000)).$(printf '%03d' $((delay % 1000)))"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # Where the kill fell: before the switch, while putting in place, after.
    if [[ -e $dir/.casegen-commit ]]; then
        ((++while_switching))
    elif grep -q large.csv "$dir/run-set.json" 2>/dev/null; then
        ((++after_switch))
    else
        ((++before_switch))
    fi

    local said
    said=$(cd "$dir" && "$program" -m "$work/small.csv" "$deck" 2>&1) || { echo "replace-whole: round $n: the small study failed: $said"; failures=$((failures + 1)); return; }
    # The edit is reported by whichever call retired the earlier study: the
    # large one, the small one finishing its commit, or the small one.
    said=$(cat "$work/large.err" - <<<"$said" | grep -v 'finished putting in place the run set of a call that was stopped' | sort -u | sed '/^$/d' || true)
    local got
    got=$(cd "$dir" && ls -A | grep -v '^\.casegen-lock$' | sort)
    local want
    want=$(printf '%s\nnotes.txt\nr10r01.clt\n' "$expected" | sort)
    if [[ $got != "$want" ]]; then
        echo "replace-whole: round $n: the directory holds:"; diff <(echo "$want") <(echo "$got") | sed 's/^/  /'
        failures=$((failures + 1)); return
    fi
    local name
    for name in $expected; do
        if ! cmp -s "$dir/$name" "$work/clean/$name"; then
            echo "replace-whole: round $n: $name differs from a clean run's"; failures=$((failures + 1)); return
        fi
    done
    if ! cmp -s "$edited" "$work/edited-copy" || [[ $(<"$dir/notes.txt") != "the user's notes" ]]; then
        echo "replace-whole: round $n: a user's file was lost or changed"; failures=$((failures + 1)); return
    fi
    if [[ $said != "casegen: warning: r10r01.clt changed since casegen wrote it; kept" ]]; then
        echo "replace-whole: round $n: the small study said: $said"; failures=$((failures + 1)); return
    fi
}

rounds_in() {  # rounds_in WHERE LABEL
    local where=$1 label=$2 start=$SECONDS n
    mkdir -p "$where/timing"
    large_ms=$(duration_ms "$where/timing")
    rm -rf "$where/timing"
    for ((n = 1; n <= rounds; ++n)); do round "$where/study" "$n"; done
    echo "replace-whole: $label: $rounds rounds in $((SECONDS - start)) s (the large study takes $large_ms ms, killed at random within it), $failures failures so far"
    echo "replace-whole: kills so far: $before_switch before the switch, $while_switching while putting in place, $after_switch after"
}

rounds_in "$work" "disk ($(df --output=fstype "$work" | tail -n 1))"

if [[ $(id -u) -eq 0 ]] && command -v mkfs.ext2 >/dev/null; then
    truncate -s 64M "$work/ext2.img"
    mkfs.ext2 -q -I 128 -F "$work/ext2.img" 2>/dev/null
    mkdir "$work/ext2"
    if mount -o loop "$work/ext2.img" "$work/ext2" 2>/dev/null; then
        mounted="$work/ext2"
        rounds_in "$work/ext2" "ext2 with 1-second timestamps"
        umount "$work/ext2" && mounted=''
    else
        echo "replace-whole: ext2: skipped, a loop device cannot be mounted here"
    fi
else
    echo "replace-whole: ext2: skipped, mounting a loop device needs root and mkfs.ext2"
fi

if ((failures > 0)); then
    echo "replace-whole: $failures failed rounds"
    exit 1
fi
echo "replace-whole: every round left exactly the small study and the user's files"
