#!/usr/bin/env bash
# Builds casegen and runs it on the example deck; the run set lands in
# example-run/ (replaced on every call). Needs only a C++ compiler, CMake and
# make, and installs those when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh --build-only

cmake --preset release >/dev/null
cmake --build --preset release --target casegen -j"$(nproc)" >/dev/null
mkdir -p example-run
build/release/src/casegen -C example-run examples/study-a.deck
echo "casegen wrote $(ls example-run | wc -l) files into example-run/:"
ls example-run
