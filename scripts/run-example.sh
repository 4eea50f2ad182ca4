#!/usr/bin/env bash
# Builds casegen and runs it on the example deck; the run set lands in
# example-run/ (replaced on every call).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target casegen -j"$(nproc)" >/dev/null
mkdir -p example-run
cd example-run
../build/release/src/casegen < ../examples/study-a.deck
echo "casegen wrote $(ls | wc -l) files into example-run/:"
ls
