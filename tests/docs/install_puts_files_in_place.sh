#!/bin/sh
# Installs the build into a fresh scratch prefix and checks that the program,
# the manual page and the bash completion land where the README says.
# usage: install_puts_files_in_place.sh CMAKE BUILD_DIR PREFIX PAGE
cmake=$1 build=$2 prefix=$3 page=$4
rm -rf "$prefix" || exit 1
"$cmake" --install "$build" --prefix "$prefix" || exit 1
status=0
if [ ! -x "$prefix/bin/casegen" ]; then
    echo "missing: $prefix/bin/casegen"
    status=1
fi
if ! cmp "$prefix/share/man/man1/casegen.1" "$page"; then
    echo "missing or different: $prefix/share/man/man1/casegen.1"
    status=1
fi
if [ ! -f "$prefix/share/bash-completion/completions/casegen" ]; then
    echo "missing: $prefix/share/bash-completion/completions/casegen"
    status=1
fi
exit $status
