#!/usr/bin/env bash
# Builds the 64-bit, 32-bit and sanitizer programs and runs every test:
# the unit and end-to-end tests of each build, then the checks that span
# builds (32/64-bit identity, fuzzing) when present. Exits non-zero when
# anything fails; the last line sums it up.
# No -e: a failing build or test must not end the script, which goes on to
# the remaining builds and checks and counts the failures itself, so that
# its last line sums up everything.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh || exit 1

jobs=$(nproc)
passed=0
failed=0
log_dir=build/test-logs
mkdir -p "$log_dir"

run_preset() {
    local preset=$1
    echo "== $preset: configure and build"
    if ! cmake --preset "$preset" >"$log_dir/$preset-configure.log" 2>&1; then
        cat "$log_dir/$preset-configure.log"
        failed=$((failed + 1))
        return
    fi
    if ! cmake --build --preset "$preset" -j"$jobs" >"$log_dir/$preset-build.log" 2>&1; then
        grep -E 'error|Error' "$log_dir/$preset-build.log" | head -40
        failed=$((failed + 1))
        return
    fi
    echo "== $preset: tests"
    ctest --preset "$preset" -j"$jobs" 2>&1 | tee "$log_dir/$preset-ctest.log" | grep -vE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed'
    local line
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log_dir/$preset-ctest.log" | tail -1)
    if [[ -z $line ]]; then
        failed=$((failed + 1))
        return
    fi
    local total bad
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*tests passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
}

run_check() {
    local name=$1
    shift
    echo "== $name"
    if "$@"; then
        passed=$((passed + 1))
    else
        echo "== $name FAILED"
        failed=$((failed + 1))
    fi
}

# Each step's wall time, so that the whole can be kept within CI's limit.
timed() {
    local started=$SECONDS
    "$@"
    echo "== $2: $((SECONDS - started)) s"
}

timed run_preset release
timed run_preset x86
timed run_preset asan
for check in scripts/checks/*.sh; do
    [[ -e $check ]] || continue
    timed run_check "$(basename "$check" .sh)" bash "$check"
done
echo "== all: $SECONDS s"

echo "total: $passed passed, $failed failed"
((failed == 0))
