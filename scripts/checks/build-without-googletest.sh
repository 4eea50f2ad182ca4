#!/usr/bin/env bash
# The program builds with CMake, make and a compiler alone: a plain
# configure and build with GoogleTest hidden from CMake must succeed, leave
# the tests out, and give a program that writes the example run set.
set -euo pipefail
cd "$(dirname "$0")/../.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$work/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" -j"$(nproc)" >"$work/build.log" 2>&1 || { tail -20 "$work/build.log"; exit 1; }
if [[ -e $work/build/tests ]]; then
    echo "build-without-googletest: the tests were configured without GoogleTest" >&2
    exit 1
fi
mkdir "$work/runs"
"$work/build/src/casegen" -C "$work/runs" examples/study-a.deck
diff -r -x .casegen-lock "$work/runs" tests/e2e/golden/study-a
echo "build-without-googletest: plain build without GoogleTest writes the study A run set"
