#!/usr/bin/env bash
# casegen --version names the commit the program is built from, read at
# build time. A copy of the sources without its own .git, inside another
# repository, builds a program that prints "casegen 1.0"; once the copy is a
# checkout, an incremental build prints "casegen 1.0 (gHASH)", "-dirty" after
# a change to a tracked file, and the new commit after the next commit. One
# build of the program alone (no tests), then only version.cpp recompiles.
set -euo pipefail
cd "$(dirname "$0")/../.."
unset GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git_in() { git -C "$1" -c user.name=check -c user.email=check@localhost "${@:2}"; }

# The outer repository has a commit of its own: a build that asked it would
# print that commit.
mkdir "$scratch/outer"
git init -q "$scratch/outer"
echo outer >"$scratch/outer/file"
git_in "$scratch/outer" add file
git_in "$scratch/outer" commit -q -m outer
tree=$scratch/outer/casegen
mkdir "$tree"
tar -c --exclude=./.git --exclude=./build --exclude=./example-run . | tar -x -C "$tree"

build=$scratch/build
cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCASEGEN_TESTS=OFF >"$scratch/configure.log"
status=0
# Builds the program and compares its version line; $2 says which objects
# the build may compile (a pattern for grep -E; "^$" for none at all).
check() {
    local expected=$1 compiled=$2
    cmake --build "$build" --target casegen -j"$(nproc)" >"$scratch/build.log"
    local got objects
    got=$("$build/src/casegen" --version)
    objects=$(sed -nE 's/.*Building CXX object .*\/([^/]+)\.o$/\1/p' "$scratch/build.log" | sort | tr '\n' ' ')
    if [[ $got != "$expected" ]]; then
        echo "version: expected \"$expected\", got \"$got\""
        status=1
    fi
    if ! grep -qE "$compiled" <<<"${objects% }"; then
        echo "version: for \"$expected\" the build compiled \"${objects% }\", expected /$compiled/"
        status=1
    fi
}

check "casegen 1.0" "main\.cpp"

git_in "$tree" init -q
git_in "$tree" add -A
git_in "$tree" commit -q -m first
check "casegen 1.0 (g$(git_in "$tree" rev-parse --short=7 HEAD))" "^version\.cpp$"
check "casegen 1.0 (g$(git_in "$tree" rev-parse --short=7 HEAD))" "^$"

echo "a change" >>"$tree/README.md"
check "casegen 1.0 (g$(git_in "$tree" rev-parse --short=7 HEAD)-dirty)" "^version\.cpp$"

git_in "$tree" commit -q -a -m second
check "casegen 1.0 (g$(git_in "$tree" rev-parse --short=7 HEAD))" "^version\.cpp$"

if ((status == 0)); then
    echo "version: no .git, a commit, no change, a changed tree and the next commit each named as built"
fi
exit $status
