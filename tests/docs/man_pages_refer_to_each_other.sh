#!/bin/sh
# The manual pages as a set, as man shows them: each page's NAME line begins
# with the page's own name (what whatis and apropos list), every casegen
# page that a page names as NAME(SECTION) is one of the directory's pages,
# and each page's SEE ALSO names every other page of the set.
# usage: man_pages_refer_to_each_other.sh MAN_DIR
dir=$1
status=0
fail() {
    echo "$*"
    status=1
}
pages=$(cd "$dir" && ls -- *.[1-9] 2>/dev/null)
[ -n "$pages" ] || fail "no manual page in $dir"
for page in $pages; do
    # Wide lines, so that no name is broken across two.
    text=$(groff -man -Tascii -P-cbou -rLL=2000n "$dir/$page") || fail "$page: groff failed"
    name=${page%.*}
    printf '%s\n' "$text" | sed -n '/^NAME$/{n;p;q;}' | grep -q "^ *$name - " ||
        fail "$page: its NAME line does not begin with \"$name - \""
    for ref in $(printf '%s\n' "$text" | grep -o 'casegen[a-z-]*([0-9])' | sort -u); do
        target=${ref%"("*}
        section=${ref#*"("}
        section=${section%")"}
        [ -f "$dir/$target.$section" ] || fail "$page: names $ref, which is no page of $dir"
    done
    see_also=$(printf '%s\n' "$text" | sed -n '/^SEE ALSO$/,$p')
    for other in $pages; do
        [ "$other" = "$page" ] && continue
        ref="${other%.*}(${other##*.})"
        printf '%s\n' "$see_also" | grep -qF "$ref" || fail "$page: SEE ALSO does not name $ref"
    done
done
exit $status
