#!/bin/sh
# Installs the build into a fresh scratch prefix and checks that the program,
# every manual page of the source tree (in the directory of its section), the
# record's schema and the bash completion land where the README and the
# manual say.
# usage: install_puts_files_in_place.sh CMAKE BUILD_DIR PREFIX MAN_DIR
cmake=$1 build=$2 prefix=$3 man_dir=$4
rm -rf "$prefix" || exit 1
"$cmake" --install "$build" --prefix "$prefix" || exit 1
status=0
if [ ! -x "$prefix/bin/casegen" ]; then
    echo "missing: $prefix/bin/casegen"
    status=1
fi
pages=0
for page in "$man_dir"/*.[1-9]; do
    [ -f "$page" ] || continue
    pages=$((pages + 1))
    name=${page##*/}
    installed=$prefix/share/man/man${name##*.}/$name
    if ! cmp "$installed" "$page"; then
        echo "missing or different: $installed"
        status=1
    fi
done
if [ $pages = 0 ]; then
    echo "no manual page in $man_dir"
    status=1
fi
schema=$prefix/share/casegen/casegen-run-set.schema.json
if ! cmp "$schema" "$man_dir/casegen-run-set.schema.json"; then
    echo "missing or different: $schema"
    status=1
fi
if [ ! -f "$prefix/share/bash-completion/completions/casegen" ]; then
    echo "missing: $prefix/share/bash-completion/completions/casegen"
    status=1
fi
exit $status
