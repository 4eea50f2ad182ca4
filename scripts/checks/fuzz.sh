#!/usr/bin/env bash
# Fuzzes for a bounded time, with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer: the whole program through its setup deck
# (fuzz/deck_fuzzer, from the seed decks), then the record engine alone
# (fuzz/record_fuzzer: random templates and items, from its seed templates),
# then the case matrix file reader (fuzz/matrix_fuzzer, from the example
# matrix and the printed built-in one), then the run set record's reader
# (fuzz/run_set_record_fuzzer, from a record of each format), then the two
# paths of an F field and of the shortest decimal text against each other
# (fuzz/fixed_fuzzer: widths, decimals and floats, many of them next to a
# rounding tie; no seeds).
# Fails on any crash, leak, sanitizer report, broken rule or timeout; prints
# the executions of each.
#   CASEGEN_FUZZ_DIR          build directory (default build/fuzz)
#   CASEGEN_FUZZ_TIME         seconds of deck fuzzing (default 60)
#   CASEGEN_RECORD_FUZZ_TIME  seconds of record fuzzing (default 30)
#   CASEGEN_MATRIX_FUZZ_TIME  seconds of matrix file fuzzing (default 30)
#   CASEGEN_RUN_SET_FUZZ_TIME seconds of run set record fuzzing (default 20)
#   CASEGEN_FIXED_FUZZ_TIME   seconds of F field fuzzing (default 20)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

build_dir=$(realpath -m "${CASEGEN_FUZZ_DIR:-build/fuzz}")
compiler=$(command -v clang++-14 || command -v clang++ || true)
if [[ -z $compiler ]]; then
    echo "fuzz: clang++ not found" >&2
    exit 1
fi

mkdir -p "$build_dir"
if ! { cmake -S fuzz -B "$build_dir" -DCMAKE_CXX_COMPILER="$compiler" &&
       cmake --build "$build_dir" --target deck_fuzzer record_fuzzer matrix_fuzzer run_set_record_fuzzer fixed_fuzzer -j"$(nproc)"; } >"$build_dir/build.log" 2>&1; then
    tail -40 "$build_dir/build.log"
    echo "fuzz: build failed" >&2
    exit 1
fi

# Runs one fuzzer for $2 seconds over the seed folders that follow. New
# inputs go to a corpus of the build, never into a seed folder.
run_fuzzer() {
    local name=$1 seconds=$2
    shift 2
    local corpus="$build_dir/$name-corpus" artifacts="$build_dir/$name-artifacts" log="$build_dir/$name.log"
    mkdir -p "$corpus" "$artifacts"
    local status=0
    (cd "$scratch" && CASEGEN_FUZZ_SCRATCH="$scratch" ASAN_OPTIONS=detect_leaks=1 \
        "$build_dir/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$@") >"$log" 2>&1 || status=$?

    local runs took
    runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$log" | tail -1)
    took=$(sed -nE 's/^Done [0-9]+ runs in ([0-9]+) second.*/\1/p' "$log" | tail -1)
    if ((status != 0)) || [[ -z $runs ]] ||
       grep -qE "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|$name: " "$log"; then
        grep -E "ERROR|runtime error|$name: |SUMMARY|Test unit written|artifact" "$log" | head -20
        tail -30 "$log"
        echo "fuzz: $name FAILED (status $status); inputs that failed are in $artifacts" >&2
        return 1
    fi
    echo "fuzz: $name: $runs executions in ${took:-?} s, no crash, leak, sanitizer report or timeout"
}

# The run files of each deck go to a scratch directory, on a tmpfs when
# there is one.
scratch_base=/dev/shm
[[ -d $scratch_base && -w $scratch_base ]] || scratch_base=$build_dir
scratch=$(mktemp -d "$scratch_base/casegen-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

status=0
run_fuzzer deck_fuzzer "${CASEGEN_FUZZ_TIME:-60}" "$root/tests/fuzz/corpus" "$root/examples" || status=1
run_fuzzer record_fuzzer "${CASEGEN_RECORD_FUZZ_TIME:-30}" "$root/tests/fuzz/record-corpus" || status=1
run_fuzzer matrix_fuzzer "${CASEGEN_MATRIX_FUZZ_TIME:-30}" "$root/tests/fuzz/matrix-corpus" || status=1
run_fuzzer run_set_record_fuzzer "${CASEGEN_RUN_SET_FUZZ_TIME:-20}" "$root/tests/fuzz/run-set-corpus" || status=1
run_fuzzer fixed_fuzzer "${CASEGEN_FIXED_FUZZ_TIME:-20}" || status=1
exit $status
