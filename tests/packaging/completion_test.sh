#!/usr/bin/env bash
# The bash completion driven as bash drives it: the command line is split
# into COMP_WORDS (at blanks, and at every run of the other characters of
# COMP_WORDBREAKS, which holds "=" and ":"; no case holds a quote, so
# quoting is not modelled), COMP_CWORD is the word the
# cursor is in, and the function that `complete -p casegen` names is called.
# Each case compares the sorted replies and whether the trailing space is
# suppressed. With the program given, every option of its --help must
# complete too.
# usage: completion_test.sh COMPLETION_FILE [COMMAND...]
#   COMMAND: the program, after its emulator when it needs one
set -uo pipefail
export LC_ALL=C
completion=$(realpath "$1")
program=("${@:2}")

# shellcheck source=/dev/null
source "$completion"
registered=$(complete -p casegen) || exit 1
function=$(sed -nE 's/.* -F ([^ ]+) .*/\1/p' <<<"$registered")
[[ -n $function ]] || { echo "no completion function in: $registered"; exit 1; }

COMP_WORDBREAKS=$' \t\n"\'><=;|&(:'
blanks=$' \t\n'

# Sets COMP_WORDS and COMP_CWORD from COMP_LINE and COMP_POINT. A cursor
# in the blanks between words is in a new, empty word.
split_line() {
    COMP_WORDS=()
    COMP_CWORD=-1
    local -a starts=() ends=()
    local i c kind=blank word=
    for ((i = 0; i <= ${#COMP_LINE}; i++)); do
        c=${COMP_LINE:i:1}
        local next=blank
        if ((i < ${#COMP_LINE})); then
            if [[ $blanks == *"$c"* ]]; then next=blank
            elif [[ $COMP_WORDBREAKS == *"$c"* ]]; then next=break
            else next=text
            fi
        fi
        if [[ $next != "$kind" ]]; then
            if [[ $kind != blank ]]; then
                COMP_WORDS+=("$word")
                ends+=("$i")
            fi
            [[ $next != blank ]] && starts+=("$i")
            word=
            kind=$next
        fi
        [[ $kind != blank ]] && word+=$c
    done
    for ((i = 0; i < ${#COMP_WORDS[@]}; i++)); do
        if ((starts[i] <= COMP_POINT && COMP_POINT <= ends[i])); then
            COMP_CWORD=$i
            return
        fi
        if ((COMP_POINT < starts[i])); then break; fi
    done
    COMP_WORDS=("${COMP_WORDS[@]:0:i}" "" "${COMP_WORDS[@]:i}")
    COMP_CWORD=$i
}

# compopt only works inside a completion that bash started: record instead.
compopt() { [[ $1 == -o ]] && comp_options+=" $2"; }

# Prints the sorted replies for LINE with the cursor at POINT (default: the
# end), then "+filenames" when bash is to treat them as file names and
# "+nospace" when the space after a single reply is left out.
complete_line() {
    COMP_LINE=$1
    COMP_POINT=${2:-${#1}}
    split_line
    COMPREPLY=()
    comp_options=
    "$function" casegen "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local replies option
    replies=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ')
    replies=${replies% }
    for option in filenames nospace; do
        [[ " $comp_options " == *" $option "* ]] && replies+=+$option
    done
    printf '%s' "$replies"
}

status=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir runs results
touch a.deck m.csv ./-x.deck

# line | expected replies, sorted, then +nospace when the space is left out
while IFS='|' read -r line expected; do
    [[ -z $line || $line == '#'* ]] && continue
    got=$(complete_line "$line")
    if [[ $got != "$expected" ]]; then
        echo "completion: \"$line\": expected \"$expected\", got \"$got\""
        status=1
    fi
done <<'EOF_CASES'
casegen --comp|--components=+nospace
casegen --components=hull,k|hull,keel+nospace
casegen --components=|bulb frud hull keel rudr surf wing+nospace
casegen --components hull,keel,|hull,keel,bulb hull,keel,frud hull,keel,rudr hull,keel,surf hull,keel,wing+nospace
casegen --components=hull,keel,wing,b|hull,keel,wing,bulb+nospace
casegen --components=x|+nospace
casegen --slurm-|--slurm-base-option= --slurm-follow-up-option= --slurm-option=+nospace
casegen --sge-|--sge-base-option= --sge-follow-up-option= --sge-option=+nospace
casegen --solver |
casegen --task-setup=mod|
casegen --v|--version
casegen --check --pr|--print-matrix
casegen -C |results runs+filenames
casegen --directory=r|results runs+filenames
casegen -Cru|-Cruns/+nospace
casegen -m |-x.deck a.deck m.csv results runs+filenames
casegen --matrix=m|m.csv+filenames
casegen --plot a|a.deck+filenames
casegen |-x.deck a.deck m.csv results runs+filenames
casegen --check a|a.deck+filenames
casegen -- -|-x.deck+filenames
casegen --slurm-option=--t|
casegen --max-running |
casegen --hee|--heel=+nospace
casegen --d|--directory= --dkeel= --drudr=+nospace
casegen --up|--upright-speed=+nospace
casegen --speed |
casegen --upright-speed=|
casegen --speed=0:|
casegen --speed=0:12:|
casegen --yaw -4:4|
casegen --drudr=0,1:3:1|
casegen --speed=0:12:2 --hee|--heel=+nospace
casegen --yaw=-4:4:2 a|a.deck+filenames
casegen --speed 0:12:2 m|m.csv+filenames
EOF_CASES

# The cursor in the middle of the line completes the word it is in.
got=$(complete_line "casegen --comp -C runs" 14)
if [[ $got != "--components=+nospace" ]]; then
    echo "completion: cursor after \"--comp\" in \"casegen --comp -C runs\": got \"$got\""
    status=1
fi

# Every option the program's help lists completes.
if ((${#program[@]})); then
    help=$("${program[@]}" --help) || { echo "completion: casegen --help failed"; exit 1; }
    offered=" $(complete_line "casegen -") "
    for option in $(grep -oE -- '(^|[ ,])--?[a-zA-Z][a-z-]*=?' <<<"$help" | tr -d ' ,' | sort -u); do
        if [[ $offered != *" $option "* && $offered != *" $option+"* ]]; then
            echo "completion: \"$option\" from casegen --help is not completed"
            status=1
        fi
    done
fi
exit $status
