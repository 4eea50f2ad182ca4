#!/usr/bin/env bash
# Fuzzes the whole program through its setup deck for a bounded time: builds
# fuzz/deck_fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehavior-
# Sanitizer) and runs it from the seed decks. Fails on any crash, leak,
# sanitizer report, broken run-set rule or timeout; prints the executions.
#   CASEGEN_FUZZ_DIR   build directory (default build/fuzz)
#   CASEGEN_FUZZ_TIME  seconds of fuzzing (default 60)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

build_dir=$(realpath -m "${CASEGEN_FUZZ_DIR:-build/fuzz}")
seconds=${CASEGEN_FUZZ_TIME:-60}
compiler=$(command -v clang++-14 || command -v clang++ || true)
if [[ -z $compiler ]]; then
    echo "fuzz: clang++ not found" >&2
    exit 1
fi

mkdir -p "$build_dir"
if ! { cmake -S fuzz -B "$build_dir" -DCMAKE_CXX_COMPILER="$compiler" &&
       cmake --build "$build_dir" --target deck_fuzzer -j"$(nproc)"; } >"$build_dir/build.log" 2>&1; then
    tail -40 "$build_dir/build.log"
    echo "fuzz: build failed" >&2
    exit 1
fi

# New inputs go to a corpus of the build, never into the seed folder; the run
# files of each input go to a scratch directory, on a tmpfs when there is one.
corpus="$build_dir/corpus"
artifacts="$build_dir/artifacts"
mkdir -p "$corpus" "$artifacts"
scratch_base=/dev/shm
[[ -d $scratch_base && -w $scratch_base ]] || scratch_base=$build_dir
scratch=$(mktemp -d "$scratch_base/casegen-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

log="$build_dir/fuzz.log"
status=0
(cd "$scratch" && CASEGEN_FUZZ_SCRATCH="$scratch" ASAN_OPTIONS=detect_leaks=1 \
    "$build_dir/deck_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$corpus" "$root/tests/fuzz/corpus" "$root/examples") >"$log" 2>&1 || status=$?

runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$log" | tail -1)
took=$(sed -nE 's/^Done [0-9]+ runs in ([0-9]+) second.*/\1/p' "$log" | tail -1)
if ((status != 0)) || [[ -z $runs ]] ||
   grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|deck_fuzzer: ' "$log"; then
    grep -E 'ERROR|runtime error|deck_fuzzer: |SUMMARY|Test unit written|artifact' "$log" | head -20
    tail -30 "$log"
    echo "fuzz: FAILED (status $status); inputs that failed are in $artifacts" >&2
    exit 1
fi
echo "fuzz: $runs executions in ${took:-?} s, no crash, leak, sanitizer report or timeout"
