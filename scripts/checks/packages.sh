#!/usr/bin/env bash
# The packages, each made by the command the README gives, looked at as a
# user, a distribution and an HPC site would:
# - the release build's package target builds the program and no test (a
#   dry run, in a build whose tests are configured); its tarball holds the
#   static 64-bit program, which writes study A's run set from the example
#   deck the tarball carries, and a module file that Lmod and Environment
#   Modules (each where there) load, directly and through a link: the
#   program, its manual page and its completion are then on their paths,
#   and the program off its path again after an unload;
# - from the dist target's source tarball, packaging/build-packages.sh
#   builds the Debian source and binary packages (in two directories) and
#   the RPMs twice, all nocheck: the presets' tests ran already in the same
#   call of test-all.sh, and building and running them again in a package
#   build would take CI some minutes more (an estimate). CASEGEN_PACKAGE_TESTS=1
#   makes the first Debian build run them (dh_auto_test), as a site's
#   build does. Every package of the two builds is
#   the same, byte for byte. CASEGEN_MAINTAINER names the maintainer and
#   the packager of the source packages;
# - lintian --pedantic --display-info and rpmlint report nothing beyond the
#   tags their overrides name and explain (debian/*lintian-overrides,
#   packaging/rpm/casegen-rpmlintrc), and every override is used;
# - the .deb installs, passes its autopkgtest (debian/tests) and is purged
#   without a file left behind; the RPM holds the same files;
# - the Spack and EasyBuild recipes parse as Python.
# Builds in build/release, so a build that is already there is reused.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The tests that the first Debian build runs start the program as user
# nobody when they run as root: it must reach the build tree.
chmod 755 "$work"
status=0
fail() {
    echo "packages: $*"
    status=1
}
version=$(sed -nE 's/^project\(casegen VERSION ([0-9.]+) .*/\1/p' CMakeLists.txt)

# The release build's targets.
packages=build/release/packages
rm -rf "$packages"
if ! { cmake --preset release && cmake --build --preset release -j"$(nproc)" --target dist package; } \
    >"$work/build.log" 2>&1; then
    tail -40 "$work/build.log"
    echo "packages: building the dist and package targets failed"
    exit 1
fi
source_tarball=$packages/casegen-$version.tar.gz
program_tarball=$packages/casegen-$version-linux-x86_64.tar.gz
for f in "$source_tarball" "$program_tarball"; do
    [[ -f $f ]] || { ls -l "$packages"; echo "packages: no $f"; exit 1; }
done

# What the package target would build, in a build whose tests are
# configured: the program's objects, none of the tests'. (make -n cannot
# link what it did not build, so -k, and its status says nothing.)
cmake -S . -B "$work/dry" -DCASEGEN_TESTS=ON >"$work/dry.log" 2>&1 || { cat "$work/dry.log"; exit 1; }
make -n -k -C "$work/dry" all >"$work/all.dry" 2>&1 || true
make -n -k -C "$work/dry" package >"$work/package.dry" 2>&1 || true
grep -q 'tests/CMakeFiles/' "$work/all.dry" || fail "the dry build has no tests to leave out"
grep -q 'casegen\.dir/driver/main\.cpp\.o' "$work/package.dry" || fail "the package target builds no program"
if grep -q 'tests/CMakeFiles/' "$work/package.dry"; then fail "the package target builds tests"; fi

# Runs a program on the example deck it came with and compares the run set
# with the golden one.
writes_study_a() {
    local program=$1 examples=$2 name=$3
    local runs=$work/$name-runs
    mkdir "$runs"
    if ! "$program" -C "$runs" "$examples/study-a.deck"; then
        fail "the $name's program failed on the example deck"
    elif ! diff -r -x .casegen-lock "$runs" tests/e2e/golden/study-a >"$work/$name.diff"; then
        head -20 "$work/$name.diff"
        fail "the $name's program wrote another run set than tests/e2e/golden/study-a"
    fi
}

# The program's tarball: one top directory, the static 64-bit program, its
# pages, completion, module file and documents.
tar -xzf "$program_tarball" -C "$work"
top=$work/$(basename "$program_tarball" .tar.gz)
for f in bin/casegen share/bash-completion/completions/casegen share/modulefiles/casegen/"$version" \
    share/doc/casegen/README.md share/doc/casegen/LICENSE share/doc/casegen/examples/study-a.deck; do
    [[ -f $top/$f ]] || fail "the program's tarball has no $(basename "$top")/$f"
done
# Every page of man/, in the directory of its section.
for page in man/*.[1-9]; do
    cmp -s "$top/share/man/man${page##*.}/${page##*/}" "$page" ||
        fail "the program's tarball has not $page in share/man/man${page##*.}"
done
readelf -h "$top/bin/casegen" | grep -qE 'Class: +ELF64' || fail "the tarball's program is not 64-bit"
if readelf -l "$top/bin/casegen" | grep -q INTERP; then fail "the tarball's program is not static"; fi
writes_study_a "$top/bin/casegen" "$top/share/doc/casegen/examples" tarball

# The module file, loaded from the tarball's tree with `module use`, and
# through a link in another module tree; each time the program, the page
# and the completion must be found, the system's pages and completions
# still be, and the program be gone after an unload. Lmod and Environment
# Modules conflict: the one not installed may be unpacked beside
# (scripts/setup-deps.sh).
mkdir -p "$work/site-modules/casegen"
ln -s "$top/share/modulefiles/casegen/$version" "$work/site-modules/casegen/$version"
module_systems=()  # name, then the bash code that defines the module command
if [[ -f /usr/share/lmod/lmod/init/bash ]]; then
    module_systems+=(Lmod "source /usr/share/lmod/lmod/init/bash")
fi
if [[ -f /usr/share/modules/init/bash ]]; then
    module_systems+=("Environment Modules" "source /usr/share/modules/init/bash")
else
    modulecmd=$(find /var/cache/casegen/environment-modules -name modulecmd.tcl -path '*-linux-gnu/*' \
        2>/dev/null | head -1 || true)
    if [[ -n $modulecmd ]]; then
        module_systems+=("Environment Modules" "module() { eval \"\$(tclsh $modulecmd bash \"\$@\")\"; }")
    fi
fi
loaded_by=
for ((i = 0; i < ${#module_systems[@]}; i += 2)); do
    loaded_by+="${loaded_by:+ and }${module_systems[i]}"
    for tree in "$top/share/modulefiles" "$work/site-modules"; do
        what="${module_systems[i]} with $tree"
        if ! env -i HOME="$work" PATH=/usr/bin:/bin bash --noprofile --norc -c '
            eval "$1" >/dev/null 2>&1 || { echo "cannot set up the module command: $1"; exit 1; }
            module use "$2" && module load casegen || exit 1
            echo "program $(command -v casegen)"
            echo "page $(man -w casegen)"
            echo "manpath $(manpath 2>/dev/null)"
            echo "data $XDG_DATA_DIRS"
            module unload casegen || exit 1
            echo "after unload $(command -v casegen || echo none)"
        ' _ "${module_systems[i + 1]}" "$tree" >"$work/module.out" 2>&1; then
            cat "$work/module.out"
            fail "$what: the module does not load"
            continue
        fi
        while IFS='|' read -r line problem; do
            grep -qxE "$line" "$work/module.out" || { cat "$work/module.out"; fail "$what: $problem"; }
        done <<EOF_EXPECTED
program $top/bin/casegen|casegen is not the tarball's
page $top/share/man/man1/casegen\.1|man casegen is not the tarball's page
manpath ([^:]*:)*$top/share/man(:.*)?:/usr/share/man(:.*)?|man looks in the tarball's pages, then the system's
data $top/share:(.*:)?/usr/share(:.*)?|bash-completion looks in the tarball's tree first, then the system's
after unload none|casegen is still on PATH after the unload
EOF_EXPECTED
    done
done

# The source tarball, built into packages twice.
build_packages() {
    local out=$1 log=$2
    shift 2
    if ! bash packaging/build-packages.sh "$@" "$source_tarball" "$out" >"$log" 2>&1; then
        tail -40 "$log"
        fail "build-packages.sh $* failed"
        exit 1
    fi
}
# rpm keeps the path it builds in, in the source package (its copy of the
# recipe with the macros expanded), and the binary packages of two
# directories differ too: the two RPM builds run in one directory.
if [[ ${CASEGEN_PACKAGE_TESTS:-0} == 1 ]]; then
    build_packages "$work/first" "$work/first-deb.log" --deb
    grep -qE '^[0-9]+% tests passed, 0 tests failed out of [0-9]+' "$work/first-deb.log" ||
        fail "the first Debian build ran no tests"
else
    build_packages "$work/first" "$work/first-deb.log" --deb --nocheck
fi
build_packages "$work/rpm" "$work/first-rpm.log" --rpm --nocheck
mv "$work"/rpm/* "$work/first/"
build_packages "$work/second" "$work/second-deb.log" --deb --nocheck
build_packages "$work/rpm" "$work/second-rpm.log" --rpm --nocheck
mv "$work"/rpm/* "$work/second/"
arch=$(dpkg --print-architecture)
rpm_arch=$(uname -m)
deb=casegen_$version-1_$arch.deb
rpm=casegen-$version-1.$rpm_arch.rpm
made=(casegen_"$version"-1.dsc casegen_"$version".orig.tar.gz casegen_"$version"-1.debian.tar.xz
    "$deb" casegen-dbgsym_"$version"-1_"$arch".deb casegen-"$version"-1.src.rpm "$rpm")
for f in "${made[@]}"; do
    if [[ ! -f $work/first/$f || ! -f $work/second/$f ]]; then
        ls "$work/first" "$work/second"
        fail "a build made no $f"
    elif ! cmp -s "$work/first/$f" "$work/second/$f"; then
        if command -v diffoscope >/dev/null; then
            diffoscope --text - "$work/first/$f" "$work/second/$f" | head -60 || true
        fi
        fail "$f differs between two builds of the same tarball"
    fi
done
cmp -s "$work/first/casegen_$version.orig.tar.gz" "$source_tarball" ||
    fail "the Debian source package's orig tarball is not the dist target's"

# CASEGEN_MAINTAINER names the site in the packages it builds.
site="HPC Site <hpc@site.example.net>"
CASEGEN_MAINTAINER=$site build_packages "$work/site" "$work/site.log" --source
grep -qxF "Maintainer: $site" "$work/site/casegen_$version-1.dsc" ||
    fail "CASEGEN_MAINTAINER is not the .dsc's maintainer"
tar -xJOf "$work/site/casegen_$version-1.debian.tar.xz" debian/changelog | grep -qF -- " -- $site  " ||
    fail "CASEGEN_MAINTAINER did not sign the Debian changelog's entry"
[[ $(rpm -qp --qf '%{PACKAGER}' "$work/site/casegen-$version-1.src.rpm" 2>/dev/null) == "$site" ]] ||
    fail "CASEGEN_MAINTAINER is not the RPM's packager"

# lintian: nothing but what the overrides name; each override used.
lintian --pedantic --display-info --show-overrides --tag-display-limit 0 "$work/first/casegen_$version-1_$arch.changes" \
    >"$work/lintian.log" 2>&1 || true
grep -vE '^(running|warning:).* root privileges' "$work/lintian.log" || true
if grep -qE '^[EWIPX]: ' "$work/lintian.log"; then fail "lintian reports tags no override explains"; fi
if grep -qE 'unused-override|mismatched-override' "$work/lintian.log"; then
    fail "a lintian override matches nothing"
fi
grep -q '^O: casegen: statically-linked-binary' "$work/lintian.log" ||
    fail "lintian used no override for the static program"

# rpmlint: likewise, with the filters of packaging/rpm/casegen-rpmlintrc.
rpmlint -c packaging/rpm/rpmlint.toml -r packaging/rpm/casegen-rpmlintrc "$work/first/$rpm" "$work/first/casegen-$version-1.src.rpm" \
    >"$work/rpmlint.log" 2>&1 || true
grep -E ': [EWI]: |checked;' "$work/rpmlint.log" || true
grep -qE '^ *[0-9]+ packages and [0-9]+ specfiles checked; 0 errors, 0 warnings' "$work/rpmlint.log" ||
    fail "rpmlint reports errors or warnings no filter explains"

# The .deb installed, its autopkgtest run, purged again.
if [[ $(id -u) -ne 0 ]]; then
    fail "not root: the .deb cannot be installed"
else
    dpkg --purge casegen >/dev/null 2>&1 || true
    if ! dpkg -i "$work/first/$deb" >"$work/dpkg.log" 2>&1; then
        cat "$work/dpkg.log"
        fail "dpkg -i $deb failed"
    else
        dpkg -L casegen | sort >"$work/deb.files"
        mkdir "$work/autopkgtest"
        tar -xzf "$source_tarball" -C "$work"
        if ! (cd "$work/casegen-$version" &&
            AUTOPKGTEST_TMP=$work/autopkgtest sh debian/tests/writes-example-run-set) >"$work/autopkgtest.log" 2>&1; then
            cat "$work/autopkgtest.log"
            fail "the installed package fails its autopkgtest"
        fi
        dpkg --purge casegen >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --purge casegen failed"; }
        while read -r f; do
            [[ -f $f ]] && fail "$f is left after the purge"
        done <"$work/deb.files"
    fi
fi
# The .deb's manual pages, compressed as Debian's are.
dpkg-deb -x "$work/first/$deb" "$work/deb"
for page in man/*.[1-9]; do
    zcat "$work/deb/usr/share/man/man${page##*.}/${page##*/}.gz" 2>/dev/null | cmp -s - "$page" ||
        fail "the .deb has not $page as usr/share/man/man${page##*.}/${page##*/}.gz"
done
# The RPM holds the files of the .deb, bar Debian's own documents, the
# licence at RPM's place for it and the links of the program's build id.
rpm -qp --qf '[%{FILEMODES:perms} %{FILENAMES}\n]' "$work/first/$rpm" 2>/dev/null |
    awk '$1 !~ /^d/ {print $2}' | grep -vE '^/usr/(share/licenses|lib/\.build-id)/' |
    sed -E 's/\.gz$//' | sort >"$work/rpm.files"
dpkg-deb -c "$work/first/$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' |
    grep -vE '^/usr/share/(doc/casegen/(changelog\.Debian|copyright)|lintian/)' |
    sed -E 's/\.gz$//' | sort >"$work/deb.payload"
diff "$work/deb.payload" "$work/rpm.files" >"$work/payload.diff" ||
    { cat "$work/payload.diff"; fail "the .deb and the .rpm hold different files"; }

for recipe in packaging/spack/packages/casegen/package.py packaging/easybuild/*.eb; do
    python3 -m ast "$recipe" >/dev/null || fail "$recipe does not parse as Python"
done

if ((status == 0)); then
    echo "packages: the program's tarball (its module file loaded by ${loaded_by:-no module system})," \
        "the Debian and RPM packages, twice the same from $(basename "$source_tarball"), lintian and" \
        "rpmlint clean, the .deb installed, tested and purged"
fi
exit $status
