#!/usr/bin/env bash
# Builds casegen's Debian and RPM packages from its source tarball
# (cmake --build --preset release --target dist) as a distribution does:
# dpkg-buildpackage on the unpacked tarball and debian/, rpmbuild -ba on
# packaging/rpm/casegen.spec. Into OUTDIR go
#   casegen_VERSION-1.dsc, casegen_VERSION.orig.tar.gz (the tarball),
#   casegen_VERSION-1.debian.tar.xz, casegen_VERSION-1_ARCH.deb, the
#   casegen-dbgsym package, the .buildinfo and the .changes;
#   casegen-VERSION-1.src.rpm and casegen-VERSION-1.ARCH.rpm.
# Both take their time stamps from their changelogs, so the same tarball
# gives the same packages, byte for byte.
#
# usage: build-packages.sh [--deb | --rpm] [--source | --nocheck] TARBALL OUTDIR
#   --deb, --rpm  only the one kind (default: both)
#   --source      only the source packages (.dsc and its tarballs, .src.rpm)
#   --nocheck     without building or running the tests
#                 (DEB_BUILD_OPTIONS=nocheck, rpmbuild --nocheck)
# CASEGEN_MAINTAINER="Name <address>" names who builds them: the Debian
# package's maintainer (debian/control and the changelog's entry) and the
# RPM's packager. Unset, they name the project's placeholder, the casegen
# authors <casegen@example.org>.
set -euo pipefail

usage() {
    echo "usage: build-packages.sh [--deb | --rpm] [--source | --nocheck] TARBALL OUTDIR" >&2
    exit 2
}
kinds=(deb rpm)
source_only=
nocheck=
while (($#)) && [[ $1 == --* ]]; do
    case $1 in
    --deb | --rpm) kinds=("${1#--}") ;;
    --source) source_only=1 ;;
    --nocheck) nocheck=1 ;;
    *) usage ;;
    esac
    shift
done
(($# == 2)) || usage
tarball=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
top=$(basename "$tarball" .tar.gz)  # casegen-VERSION, the tarball's top directory
version=${top#casegen-}
[[ $top == casegen-* && -n $version ]] || { echo "build-packages: $1 is not casegen-VERSION.tar.gz" >&2; exit 2; }

maintainer=${CASEGEN_MAINTAINER:-}
if [[ $maintainer == *$'\n'* || ( -n $maintainer && $maintainer != *' <'*'@'*'>' ) ]]; then
    echo "build-packages: CASEGEN_MAINTAINER \"$maintainer\" is not \"Name <address>\"" >&2
    exit 2
fi
work=$out/work
rm -rf "$work"
mkdir -p "$work"

build_deb() {
    cp "$tarball" "$work/casegen_$version.orig.tar.gz"
    tar -xzf "$tarball" -C "$work"
    local tree=$work/$top
    if [[ -n $maintainer ]]; then
        # The first changelog entry is the one the package's version comes
        # from; its trailer names who made it.
        MAINTAINER=$maintainer perl -i -pe 's/^Maintainer: .*/Maintainer: $ENV{MAINTAINER}/' \
            "$tree/debian/control"
        MAINTAINER=$maintainer perl -i -pe \
            's/^ -- .*?(  \S.*)$/ -- $ENV{MAINTAINER}$1/ if !$done; $done ||= /^ -- /' \
            "$tree/debian/changelog"
    fi
    local options=${DEB_BUILD_OPTIONS:-}
    [[ -n $nocheck ]] && options="${options:+$options }nocheck"
    (cd "$tree" && DEB_BUILD_OPTIONS=$options dpkg-buildpackage -us -uc -j"$(nproc)" ${source_only:+-S})
    mv "$work"/casegen_* "$out"
    [[ -n $source_only ]] || mv "$work"/casegen-dbgsym_* "$out"
}

build_rpm() {
    local topdir=$work/rpmbuild
    mkdir -p "$topdir/SOURCES"
    cp "$tarball" "$topdir/SOURCES/"
    tar -xzOf "$tarball" "$top/packaging/rpm/casegen.spec" >"$topdir/casegen.spec"
    local stage=a  # rpmbuild -ba: binary and source; -bs: source only
    [[ -n $source_only ]] && stage=s
    local options=("-b$stage" --define "_topdir $topdir")
    [[ -n $nocheck ]] && options+=(--nocheck)
    options+=(--define "packager ${maintainer:-the casegen authors <casegen@example.org>}")
    if ! rpm -q --quiet rpm 2>/dev/null; then
        # Not an RPM system (Debian's rpm): no installed package is known to
        # rpm, so the build requirements are not checked. Its brp-compress,
        # run by dash, stops at `read -d` and compresses no manual page:
        # bash runs it here.
        options+=(--nodeps --define "__os_install_post $(rpm --eval '%{__os_install_post}' |
            sed -e '/^[[:space:]]*$/d' -e 's|[^[:space:]]*/brp-compress|bash &|' | paste -sd';')")
    fi
    rpmbuild "${options[@]}" "$topdir/casegen.spec"
    mv "$topdir"/SRPMS/*.src.rpm "$out"
    [[ -n $source_only ]] || mv "$topdir"/RPMS/*/*.rpm "$out"
}

for kind in "${kinds[@]}"; do
    "build_$kind"
done
rm -rf "$work"
