#!/usr/bin/env bash
# Builds and runs the benchmarks: the record engine beside snprintf, and the
# whole program beside a process that only starts and exits and one that only
# writes the same 25 files' bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)" >/dev/null
build/bench/bench/record_engine_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
build/bench/bench/whole_program_bench build/bench/src/casegen build/bench/bench/start_and_exit \
    build/bench/bench/write_same_bytes examples/study-a.deck 500
