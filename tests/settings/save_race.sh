#!/usr/bin/env bash
# Two copies of the program ending at the same moment in one folder, many times over: each makes a
# whole run of the settings file (set-up, the restore's reading, the save of its window state,
# the close). Every file left must hold the whole state of one copy, never values of both, and
# no temporary file may stay. The same race with the nine values written one by one, as the
# program once did, is run too and its mixed files counted, to show what the check catches.
# Usage: save_race.sh SAVE_PROBE [ROUNDS]
set -uo pipefail
probe=$(realpath "$1")
rounds=${2:-200}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir=$work/folder

# race MODE: runs the rounds; prints "whole A B mixed M left L" (rounds won by each copy).
race() {
    local mode=$1 round first=0 second=0 mixed=0 left=0 state
    for ((round = 0; round < rounds; round++)); do
        rm -rf "$dir"
        mkdir "$dir"
        "$probe" "$dir" save 1 >/dev/null
        "$probe" "$dir" "$mode" 100 >/dev/null &
        "$probe" "$dir" "$mode" 200 >/dev/null &
        wait
        state=$("$probe" "$dir" state)
        case $state in
        "ok 100") first=$((first + 1)) ;;
        "ok 200") second=$((second + 1)) ;;
        *)
            mixed=$((mixed + 1))
            [[ $mode == run ]] && echo "FAIL: round $round left $state" >&2
            ;;
        esac
        [[ -n $(find "$dir" -mindepth 1 ! -name Dorvan.ini) ]] && left=$((left + 1))
    done
    echo "$first $second $mixed $left"
}

read -r first second mixed left < <(race run)
echo "one save per copy: $rounds rounds, first copy's state $first, second's $second," \
    "mixed $mixed, temporary files left in $left"
read -r _ _ old_mixed _ < <(race run-per-value)
echo "nine writes per copy (the old way): mixed in $old_mixed of $rounds rounds"
if ((mixed || left || first + second != rounds)); then
    exit 1
fi
echo "every file a whole state of one copy"
