#!/bin/sh
# Formats every manual page of the directory with every groff warning
# enabled, for the two terminal devices man uses; any message at all fails
# the check. groff does not warn of an example or an indent left open
# (.EX without .EE, .RS without .RE), which swallows the text after it, so
# their counts must match.
# usage: man_page_renders.sh MAN_DIR
dir=$1
status=0
found=0
for page in "$dir"/*.[1-9]; do
    [ -f "$page" ] || continue
    found=1
    for device in utf8 ascii; do
        if ! messages=$(groff -ww -z -man -T"$device" "$page" 2>&1); then
            echo "groff -T$device could not format $page"
            status=1
        fi
        if [ -n "$messages" ]; then
            printf '%s\n' "$messages"
            status=1
        fi
    done
    for pair in "EX EE" "RS RE"; do
        set -- $pair
        opened=$(grep -c "^\.$1\b" "$page")
        closed=$(grep -c "^\.$2\b" "$page")
        if [ "$opened" != "$closed" ]; then
            echo "$page: $opened .$1 but $closed .$2"
            status=1
        fi
    done
done
if [ $found = 0 ]; then
    echo "no manual page in $dir"
    status=1
fi
exit $status
