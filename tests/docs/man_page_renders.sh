#!/bin/sh
# Formats the manual page with every groff warning enabled, for the two
# terminal devices man uses; any message at all fails the check.
# usage: man_page_renders.sh PAGE
page=$1
status=0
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
exit $status
