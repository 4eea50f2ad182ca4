#!/usr/bin/env bash
# Proves the integer path of F fields equal to the exact digit path: the
# sweep (tests/record/fixed_paths_sweep.cpp) compares them, character for
# character, for every F descriptor in the program's templates:
#   - on the 64-bit build, every float of both signs whose field is not all
#     asterisks and the first 4096 past that end, then millions of random and
#     near-tie values;
#   - on the 32-bit build (under qemu-i386, about nine times slower), the
#     random and near-tie values.
# Run by hand, not in CI: the whole of it takes some fifteen minutes of CPU.
#   FIXED_PATHS_RANDOM=20000000  FIXED_PATHS_TIES=20000000  counts per field
#   FIXED_PATHS_SKIP_EVERY=1     only the random and near-tie values
set -euo pipefail
cd "$(dirname "$0")/.."
random=${FIXED_PATHS_RANDOM:-20000000}
ties=${FIXED_PATHS_TIES:-20000000}

# The F descriptors in the program's record templates, such as 10.5 for f10.5.
mapfile -t fields < <(grep -rhoE '"\([^"]*\)"' src --include='*.cpp' --include='*.hpp' |
    grep -oiE '(^|[,(0-9])f[0-9]+\.[0-9]+' | sed -E 's/.*[fF]//' | sort -u)
((${#fields[@]} > 0)) || { echo "check-fixed-paths: no F descriptor found in src/" >&2; exit 1; }
echo "F descriptors in the templates: ${fields[*]}"

cmake --preset release >/dev/null
cmake --build --preset release --target fixed_paths_sweep >/dev/null
sweep64=build/release/tests/fixed_paths_sweep
cmake --preset x86 >/dev/null
cmake --build --preset x86 --target fixed_paths_sweep >/dev/null
sweep32=(qemu-i386 build/x86/tests/fixed_paths_sweep)

[[ -n ${FIXED_PATHS_SKIP_EVERY:-} ]] || "$sweep64" every "${fields[@]}"
"$sweep64" random "$random" 1 "${fields[@]}"
"$sweep64" near-ties "$ties" 2 "${fields[@]}"
"${sweep32[@]}" random "$((random / 10))" 3 "${fields[@]}"
"${sweep32[@]}" near-ties "$((ties / 10))" 4 "${fields[@]}"
echo "check-fixed-paths: both paths agree"
