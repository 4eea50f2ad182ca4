#!/usr/bin/env bash
# Builds and runs the benchmarks: the record engine beside snprintf, the whole
# program beside a process that only starts and exits and one that only writes
# the same 25 files' bytes, and the largest case matrix beside a program that
# only writes the same files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)" >/dev/null
build/bench/bench/record_engine_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
build/bench/bench/whole_program_bench build/bench/src/casegen build/bench/bench/start_and_exit \
    build/bench/bench/write_same_bytes examples/study-a.deck 500
build/bench/bench/largest_matrix_bench build/bench/src/casegen build/bench/bench/write_only examples/study-a.deck 11
