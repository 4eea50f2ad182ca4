#!/usr/bin/env bash
# Memory and time stay bounded whatever the size of a deck line: a comment
# line, a title line and value lines (digits, blanks) of 1 GiB, and a million
# blank lines before a value, all fed through a pipe. Each run must write the
# same files as the plain deck it was made from, keep its peak resident
# memory under 16 MiB, and take time linear in the input (compared with a run
# at 1/8 of the size), with nothing on standard error but its warnings.
# Prints the figures.
#   CASEGEN_RELEASE_DIR  build of the program (default build/release)
#   CASEGEN_BIG_LINE     bytes of the long lines (default 1 GiB)
set -euo pipefail
cd "$(dirname "$0")/../.."

program=$(realpath "${CASEGEN_RELEASE_DIR:-build/release}/src/casegen")
big=${CASEGEN_BIG_LINE:-$((1 << 30))}
small=$((big / 8))
memory_limit_kib=$((16 * 1024))
timer=/usr/bin/time
[[ -x $program ]] || { echo "bounded-resources: no program at $program" >&2; exit 1; }
[[ -x $timer ]] || { echo "bounded-resources: $timer (GNU time) is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
deck=examples/study-b.deck  # 32 lines: 1 comment, 2 title, 4 isavf, 10 grav dens visc

# n bytes of one character, streamed.
repeat_char() { head -c "$1" /dev/zero | tr '\0' "$2"; }

# Lines a..b of the plain deck (1-based, inclusive).
deck_lines() { sed -n "$1,$2p" "$deck"; }

# Each case writes its deck to standard output, given the size of its long
# part, and names the plain deck whose run set it must reproduce.
case_comment_line() {  # the first comment line, of n bytes
    repeat_char "$1" c; printf '\n'; deck_lines 2 32
}
case_title_line() {  # the title: its first 255 characters are kept
    deck_lines 1 1; repeat_char "$1" T; printf '\n'; deck_lines 3 32
}
case_integer_digits() {  # isavf as n leading zeros and a 1
    deck_lines 1 3; repeat_char "$1" 0; printf '1\n'; deck_lines 5 32
}
case_real_digits() {  # grav dens visc, grav followed by n zero fraction digits
    deck_lines 1 9; printf '9.80665'; repeat_char "$1" 0; printf ' 999.1 1.0e-3\n'; deck_lines 11 32
}
case_leading_blanks() {  # isavf after n blanks on its line
    deck_lines 1 3; repeat_char "$1" ' '; printf '1\n'; deck_lines 5 32
}
case_blank_lines() {  # n/1024 blank lines before the value of isavf
    deck_lines 1 3; yes '' | head -n "$(($1 / 1024))"; deck_lines 4 32
}

# The run set each case must reproduce, from a plain deck of normal size.
reference_deck() {
    if [[ $1 == case_title_line ]]; then
        deck_lines 1 1; printf '%0255d\n' 0 | tr 0 T; deck_lines 3 32
    else
        cat "$deck"
    fi
}

failed=0
# Runs one case at n bytes; sets seconds (user + system), wall and peak_kib.
run_case() {
    local name=$1 n=$2 dir="$work/$1-$2"
    mkdir -p "$dir" "$work/ref-$name"
    local status=0
    "$name" "$n" | (cd "$dir" && "$timer" -q -f '%M %e %U %S' -o "$work/time" "$program" 2>"$work/stderr") || status=$?
    read -r peak_kib wall user system <"$work/time"
    seconds=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
    if [[ ! -e $work/ref-$name/sample.qjob ]]; then
        reference_deck "$name" | (cd "$work/ref-$name" && "$program")
    fi
    # A run may warn of what it met (a title cut to its field, a value
    # read lines further on), a line each; nothing else may come.
    if ((status != 0)) || grep -qv '^standard input:[0-9]*: warning: ' "$work/stderr"; then
        echo "bounded-resources: $name ($n bytes): exit status $status: $(head -c 300 "$work/stderr")"
        failed=1
    elif ! diff -r "$work/ref-$name" "$dir" >/dev/null; then
        echo "bounded-resources: $name ($n bytes): run set differs from that of the plain deck"
        failed=1
    fi
    if ((peak_kib >= memory_limit_kib)); then
        echo "bounded-resources: $name ($n bytes): peak resident memory $peak_kib KiB, limit $memory_limit_kib KiB"
        failed=1
    fi
    rm -rf "$dir"
}

printf '%-20s %14s %12s %12s %12s\n' case bytes peak-KiB cpu-seconds wall-seconds
for name in case_comment_line case_title_line case_integer_digits case_real_digits case_leading_blanks \
    case_blank_lines; do
    run_case "$name" "$small"
    small_seconds=$seconds
    printf '%-20s %14d %12d %12s %12s\n' "${name#case_}" "$small" "$peak_kib" "$seconds" "$wall"
    run_case "$name" "$big"
    printf '%-20s %14d %12d %12s %12s\n' "${name#case_}" "$big" "$peak_kib" "$seconds" "$wall"
    # Linear: 8 times the input may take at most 16 times the time (plus a
    # second for start-up and timer grain); a quadratic scan would take 64.
    if awk -v b="$seconds" -v s="$small_seconds" 'BEGIN { exit !(b > 16 * s + 1) }'; then
        echo "bounded-resources: ${name#case_}: $seconds s for $big bytes against $small_seconds s for $small: not linear"
        failed=1
    fi
done
if ((failed)); then
    echo "bounded-resources: FAILED" >&2
    exit 1
fi
echo "bounded-resources: every long line within $memory_limit_kib KiB and linear time"
