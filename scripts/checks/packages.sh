#!/usr/bin/env bash
# The release packages, made by the README's one command and looked into:
# - the .deb, unpacked with dpkg-deb -x, holds the program, the compressed
#   manual pages and the bash completion at their places, and its program
#   writes the study A run set from the example the package carries;
#   lintian finds no error in it, and the one override (the program is
#   static on purpose) is used;
# - rpm -qlp lists the program, the manual pages and the completion at the
#   same paths;
# - the tarball's program is static 64-bit and writes the study A run set.
# Builds in build/release, so a build that is already there is reused.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "packages: $*"
    status=1
}

packages=build/release/packages
rm -rf "$packages"
if ! { cmake --preset release && cmake --build --preset release -j"$(nproc)" --target package; } \
    >"$work/build.log" 2>&1; then
    tail -40 "$work/build.log"
    echo "packages: building the packages failed"
    exit 1
fi
shopt -s nullglob
debs=("$packages"/casegen_*.deb)
rpms=("$packages"/casegen-*.rpm)
tarballs=("$packages"/casegen-*.tar.gz)
if ((${#debs[@]} != 1 || ${#rpms[@]} != 1 || ${#tarballs[@]} != 1)); then
    ls -l "$packages"
    echo "packages: expected one .deb, one .rpm and one .tar.gz"
    exit 1
fi

# The places every package puts the program, the manual pages of man/ (each in
# the directory of its section) and the completion at, under its prefix.
program=bin/casegen
manuals=()
for page in man/*.[1-9]; do
    manuals+=("share/man/man${page##*.}/${page##*/}.gz")
done
completion=share/bash-completion/completions/casegen
examples=share/doc/casegen/examples

# Runs the unpacked program on the packaged example deck and compares the
# run set with the golden one.
writes_study_a() {
    local prefix=$1 name=$2
    local runs=$work/$name-runs
    mkdir "$runs"
    if ! "$prefix/$program" -C "$runs" "$prefix/$examples/study-a.deck"; then
        fail "the $name's program failed on the example deck"
    elif ! diff -r -x .casegen-lock "$runs" tests/e2e/golden/study-a >"$work/$name.diff"; then
        head -20 "$work/$name.diff"
        fail "the $name's program wrote another run set than tests/e2e/golden/study-a"
    fi
}

# Debian package.
deb=${debs[0]}
dpkg-deb -x "$deb" "$work/deb"
for f in $program "${manuals[@]}" $completion; do
    [[ -f $work/deb/usr/$f ]] || fail "the .deb has no /usr/$f"
done
[[ -x $work/deb/usr/$program ]] || fail "the .deb's program is not executable"
for page in man/*.[1-9]; do
    zcat "$work/deb/usr/share/man/man${page##*.}/${page##*/}.gz" | cmp -s - "$page" ||
        fail "the .deb's manual page ${page##*/} is not $page"
done
cmp -s "$work/deb/usr/$completion" packaging/bash-completion/casegen ||
    fail "the .deb's completion is not packaging/bash-completion/casegen"
writes_study_a "$work/deb/usr" deb
# lintian finds no error; the override must be used and match its tag.
lintian --show-overrides --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
grep -vE '^(running|warning:).* root privileges' "$work/lintian.log" || true
if grep -q '^E: ' "$work/lintian.log"; then fail "lintian reports errors"; fi
grep -q '^O: casegen: statically-linked-binary' "$work/lintian.log" ||
    fail "lintian used no override for the static program"
if grep -qE 'unused-override|mismatched-override' "$work/lintian.log"; then
    fail "a lintian override matches nothing"
fi

# RPM: the same paths under /usr.
rpm -qlp "${rpms[0]}" >"$work/rpm.list" 2>"$work/rpm.err" || { cat "$work/rpm.err"; fail "rpm -qlp failed"; }
for f in $program "${manuals[@]}" $completion; do
    grep -qx "/usr/$f" "$work/rpm.list" || fail "the .rpm lists no /usr/$f"
done

# Tarball: one top directory, the static 64-bit program and its documents.
tar -xzf "${tarballs[0]}" -C "$work"
top=$work/$(basename "${tarballs[0]}" .tar.gz)
for f in $program "${manuals[@]}" $completion share/doc/casegen/README.md share/doc/casegen/LICENSE \
    $examples/study-a.deck $examples/study-b.deck $examples/study-c.csv; do
    [[ -f $top/$f ]] || fail "the tarball has no $(basename "$top")/$f"
done
readelf -h "$top/$program" | grep -qE 'Class: +ELF64' || fail "the tarball's program is not 64-bit"
if readelf -l "$top/$program" | grep -q INTERP; then fail "the tarball's program is not static"; fi
writes_study_a "$top" tarball

if ((status == 0)); then
    echo "packages: $(basename "$deb"), $(basename "${rpms[0]}") and $(basename "${tarballs[0]}") hold" \
        "the program, manual pages and completion; no lintian error"
fi
exit $status
