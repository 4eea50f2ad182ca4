#!/usr/bin/env bash
# The 64-bit and the 32-bit program behave identically: both are run on every
# deck the tests use (the example decks, the fuzz seed decks), on decks made
# here (cut short at every line, odd reals and integers in every field, odd
# text lines) and on case matrix files made here (heels other than 0, 10 and
# 20, odd speeds and angles, other component sets, broken files) and sweeps
# (--heel, --speed, ...), each in a fresh directory, and their exit status, standard error and every file they
# write must agree byte for byte; so must the report and the warnings of a
# deck check (--check) on each, and the picture of the plan (--plot) that
# each writes.
#   CASEGEN_RELEASE_DIR  64-bit build (default build/release)
#   CASEGEN_X86_DIR      32-bit build (default build/x86), run under qemu-i386
set -euo pipefail
cd "$(dirname "$0")/../.."

program64=$(realpath "${CASEGEN_RELEASE_DIR:-build/release}/src/casegen")
program32=$(realpath "${CASEGEN_X86_DIR:-build/x86}/src/casegen")
emulator=${CASEGEN_EMULATOR:-$(command -v qemu-i386 || true)}
for p in "$program64" "$program32"; do
    [[ -x $p ]] || { echo "compare-builds: no program at $p" >&2; exit 1; }
done
[[ -n $emulator ]] || { echo "compare-builds: qemu-i386 not found" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
decks=$work/decks
mkdir -p "$decks"

for f in examples/*.deck tests/fuzz/corpus/*; do
    cp "$f" "$decks/$(basename "$(dirname "$f")")-$(basename "$f")"
done

# The value lines of the two layouts: with the datum lines (study A, isavf 2)
# and without (study B, isavf 1).
a=examples/study-a.deck
b=examples/study-b.deck
a_reals="6 8 10 12 14 16 18 22 24 26 28 30"
b_reals="6 8 10 12 14 16 20 22 24 26 28"
a_integers=20
b_integers=18

# Every cut of both decks: after 0, 1, ... lines, and in the middle of a line.
for deck in "$a" "$b"; do
    name=$(basename "$deck" .deck)
    lines=$(wc -l <"$deck")
    for ((k = 0; k < lines; ++k)); do
        head -n "$k" "$deck" >"$decks/cut-$name-$k"
    done
    for bytes in 1 30 100 200 400 700; do
        head -c "$bytes" "$deck" >"$decks/cut-$name-byte-$bytes"
    done
done

# Replaces every value on the given lines by the next of the given values,
# taken in turn from the offset on.
put_values() {  # deck "lines" offset values...
    local deck=$1 lines=$2 offset=$3
    shift 3
    awk -v lines=" $lines " -v offset="$offset" -v values="$*" '
        BEGIN { n = split(values, v, " "); k = offset }
        index(lines, " " FNR " ") {
            out = ""
            for (i = 1; i <= NF; ++i) { out = out (i > 1 ? " " : "") v[k % n + 1]; ++k }
            print out
            next
        }
        { print }' "$deck"
}

# Reals at the edges of single precision and of the output rounding: the
# smallest subnormal and normal, the largest finite, exact and inexact
# halves, values just below a carry, values too wide for their fields.
reals=(1e-45 1.4e-45 1.17549435e-38 1e-38 3.4e38 3.4028235e38 -3.4028235e38 0.1 -0.0 2.675 0.625
       0.125 2.5 -2.5 0.5 -0.5 0.05 0.005 0.00005 9.999995 99999.5 1234.5 12345.6 -1234.5 1e-5
       1e10 123456.0 0.9996 16777217 4.999999e-6 5e-6 0.45 1.0000001 3.3333333 2.0000005
       1.5-3 12+2 2d-4 .5 -.5E+1 7 T .false.)
for ((i = 0; i < ${#reals[@]}; ++i)); do
    put_values "$a" "$a_reals" 0 "${reals[i]}" >"$decks/real-a-$i"
    put_values "$b" "$b_reals" 0 "${reals[i]}" >"$decks/real-b-$i"
done
for offset in 0 7 13 29; do
    put_values "$a" "$a_reals" "$offset" "${reals[@]}" >"$decks/mixed-reals-a-$offset"
    put_values "$b" "$b_reals" "$offset" "${reals[@]}" >"$decks/mixed-reals-b-$offset"
done

# Integers at the edges of 32 bits and of their fields.
integers=(0 -1 7 99999 -99999 123456789 2147483647 -2147483648 7.9 -7.9 1e9 T F)
for offset in 0 3 6 9; do
    put_values "$a" "$a_integers" "$offset" "${integers[@]}" >"$decks/integers-a-$offset"
    put_values "$b" "$b_integers" "$offset" "${integers[@]}" >"$decks/integers-b-$offset"
done
for isavf in 0 1 3 103 -1 2147483647 -2147483648; do
    put_values "$b" 4 0 "$isavf" >"$decks/isavf-$isavf"
done
for isavf in 2 4 102 104; do
    put_values "$a" 4 0 "$isavf" >"$decks/isavf-$isavf"
done

# Text lines: longer than a text field, with a carriage return, tabs and
# bytes outside ASCII, and restart directories that only look like none.
long=$(printf '%0300d' 0 | tr 0 L)
sed "2s/.*/$long/" "$b" >"$decks/text-long-title"
sed '30s/.*/\/data\/nets\r/; 2s/.*/\ttab\tand byte \xe9 \x7f/' "$b" >"$decks/text-control-characters"
for restart in None ' none' 'none ' ''; do
    sed "32s/.*/$restart/" "$b" >"$decks/text-restart-[$restart]"
done
sed 's/$/\r/' "$b" >"$decks/text-crlf"

# Runs one program on one deck in a fresh directory; leaves status and
# standard error beside the directory.
run() {  # out-dir deck program...
    local out=$1 deck=$2
    shift 2
    mkdir -p "$out/files"
    local status=0
    (cd "$out/files" && "$@" <"$deck" 2>"$out/stderr") || status=$?
    echo "$status" >"$out/status"
    # The run set record's file list holds the files' times, which differ
    # from run to run; everything else in it must agree.
    if [[ -f $out/files/run-set.json ]]; then
        sed -i -E 's/"mtime_ns": [0-9]+/"mtime_ns": _/' "$out/files/run-set.json"
    fi
}

# Case matrices. The heels put the sail centre's cosine at new angles; the
# speeds, yaw and deflections are odd reals; the broken files compare the
# diagnostics.
matrices=$work/matrices
mkdir -p "$matrices"
header=heel,set,speed,yaw,dkeel,drudr
{
    echo "$header"
    echo "upright,,6,,,"
    echo "upright,,0.05,,,"
    for heel in 1 2.5 5 7.5 12.25 15 22.5 30 33.3 45 57.2957795 60 75 80 85 89.4 98.6 -0.4 3.5 \
        17.77 42 66.6 71.5 50.5 36.87; do
        echo "$heel,1,0,0,0,0"
        echo "$heel,1,7.25,-1.5,2.5,3.75"
        echo "$heel,2,99.94,0.1,-0.2,0.30000001"
        echo "$heel,2,0.15,1e-7,-999.9999,9999.999"
    done
} >"$matrices/heels.csv"
{
    echo "# CR LF line ends, quotes and blanks around the fields"
    echo " heel , set , speed , yaw , dkeel , drudr "
    echo "upright, ,\"7.5\", , ,"
    echo "12.5,1,\"4\",0,0,0"
    echo "12.5, 1 ,8.25,2,5,2"
} | sed 's/$/\r/' >"$matrices/crlf.csv"
printf '%s\n' "$header" "10,1,8,0,0,0" "10,1,\"12,5\",0,0,0" >"$matrices/bad-number.csv"
printf '%s\n' "$header" "10,1,8,0,0,0" "9.5,1,8,0,0,0" >"$matrices/bad-heel-tag.csv"
# A spreadsheet's semicolon form with decimal commas, a byte order mark and
# empty cells.
{
    printf '\xef\xbb\xbf'
    printf '%s\r\n' "heel;set;speed;yaw;dkeel;drudr;;" "upright;;6,5;;;;;" ";;;;;;;" "12,5;1;7,25;-1,5;2,5;3,75;;" \
        "12,5;2;9;0,1;-999,9999;9999,999;;"
} >"$matrices/semicolons.csv"
printf '%s\n' "heel set speed yaw dkeel drudr" >"$matrices/bad-header.csv"
printf '%s\n' "heel;set;speed;yaw;dkeel;drudr" >"$matrices/bad-no-runs.csv"
# Values whose field would show asterisks: the rendering decides on both builds.
printf '%s\n' "$header" "10,1,8,0,0,0" "10,1,9,0,0,9999.999995" >"$matrices/bad-too-wide.csv"

# The deck check of one program on one deck: its report, warnings and status.
check() {  # out-dir deck program...
    local out=$1 deck=$2
    shift 2
    mkdir -p "$out"
    local status=0
    "$@" --check --plot="$out/plan.svg" <"$deck" >"$out/stdout" 2>"$out/stderr" || status=$?
    echo "$status" >"$out/status"
    status=0
    "$@" --check --json <"$deck" >"$out/json-stdout" 2>"$out/json-stderr" || status=$?
    echo "$status" >"$out/json-status"
}

compared=0
differing=0
# Runs both programs on one deck with the same options, writing and
# checking, and compares what they did.
compare() {  # name deck options...
    local name=$1 deck=$2
    shift 2
    run "$work/64" "$deck" "$program64" "$@"
    run "$work/32" "$deck" "$emulator" "$program32" "$@"
    if ! diff -r "$work/64" "$work/32" >"$work/diff" 2>&1; then
        echo "compare-builds: $name: the 32-bit program differs:"
        head -20 "$work/diff"
        differing=$((differing + 1))
    fi
    last_status=$(cat "$work/64/status")
    rm -rf "$work/64" "$work/32"
    check "$work/64" "$deck" "$program64" "$@"
    check "$work/32" "$deck" "$emulator" "$program32" "$@"
    if ! diff -r "$work/64" "$work/32" >"$work/diff" 2>&1; then
        echo "compare-builds: $name: the 32-bit deck check differs:"
        head -20 "$work/diff"
        differing=$((differing + 1))
    fi
    rm -rf "$work/64" "$work/32"
    compared=$((compared + 1))
}

for deck in "$decks"/*; do
    compare "$(basename "$deck")" "$deck"
done
# A matrix run that fails where it should not (or the other way round)
# would compare equal on both builds and prove nothing.
for matrix in "$matrices"/*; do
    expected=0
    [[ $(basename "$matrix") == bad-* ]] && expected=1
    for components in hull,keel,bulb,wing,rudr,surf hull,keel,frud,rudr,surf frud,wing; do
        compare "$(basename "$matrix") $components" "$PWD/$a" "--matrix=$matrix" "--components=$components"
        if ((last_status != expected)); then
            echo "compare-builds: $(basename "$matrix") $components: exit status $last_status, not $expected"
            differing=$((differing + 1))
        fi
    done
done
compare "examples/study-c.csv" "$PWD/$b" "--matrix=$PWD/examples/study-c.csv"
if ((last_status != 0)); then
    echo "compare-builds: examples/study-c.csv: exit status $last_status, not 0"
    differing=$((differing + 1))
fi
# The run set record of the example decks and of the odd text decks. Each
# run reads its deck from its own directory, so the paths are absolute; an
# example deck that cannot be read would fail alike on both builds.
for deck in "$PWD/$a" "$PWD/$b"; do
    compare "record $(basename "$deck")" "$deck" --record
    if ((last_status != 0)); then
        echo "compare-builds: record $(basename "$deck"): exit status $last_status, not 0"
        differing=$((differing + 1))
    fi
done
for deck in "$decks"/text-*; do
    compare "record $(basename "$deck")" "$deck" --record
done
compare "record examples/study-c.csv" "$PWD/$b" --record --slurm --slurm-option=--time=1:00:00 \
    "--matrix=$PWD/examples/study-c.csv" "--components=hull,keel,frud,rudr,surf"
if ((last_status != 0)); then
    echo "compare-builds: record examples/study-c.csv: exit status $last_status, not 0"
    differing=$((differing + 1))
fi
# Sweeps: ranges stepped in exact decimals, their values read as a matrix
# file reads them; and a sweep that breaks a limit, refused alike.
sweep=(--heel=0,2.5:40:12.5 --speed=0:16:0.7 --yaw=-3.3:3.3:1.1 --drudr=0,0.15 --upright-speed=0.05,6:9:0.25)
for expected in 0 2; do
    ((expected == 2)) && sweep+=(--dkeel=0:1:0.1)
    compare "sweep ${sweep[*]}" "$PWD/$b" "${sweep[@]}"
    if ((last_status != expected)); then
        echo "compare-builds: sweep ${sweep[*]}: exit status $last_status, not $expected"
        differing=$((differing + 1))
    fi
done
echo "compare-builds: $compared runs compared, $differing differing"
((differing == 0 && compared > 0))
