#!/usr/bin/env bash
# Settings files of about 50 MB in 1.6 million short lines, in the shapes a broken tool or an
# attacker might leave: the program still comes up and ends, saves its state into the file and
# keeps every line of it. Such a file may take a few seconds; the bounds of processor time
# (steadier than the clock on a busy machine) only catch a start or an end that never comes.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_start_x 1024x768x24 96

lines=1600000
start_bound=15 # processor seconds from the exec to a viewable window
end_bound=15   # processor seconds from the close request to the end
ticks=$(getconf CLK_TCK)

# Processor seconds a process has used so far; fails once it is gone.
cpu_seconds() {
    awk -v t="$ticks" '{ sub(/.*\) /, ""); printf "%.2f", ($12 + $13) / t }' "/proc/$1/stat" 2>/dev/null
}
# Follows a process to its end (the shell reaps it at once), its last processor time in $last_cpu.
follow_to_end() {
    while cpu=$(cpu_seconds "$1"); do
        last_cpu=$cpu
        sleep 0.01
    done
}
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# The file of each shape, and a pattern that each of its 1.6 million entries matches afterwards.
make_file() { # shape file
    case $1 in
    crlf) awk -v n=$lines 'BEGIN { printf "[TMainForm]\r\n"
        for (i = 0; i < n; i++) printf "k%07d=vvvvvvvvvvvvvvvvvvvv\r\n", i }' ;;
    cr_only) awk -v n=$lines 'BEGIN { printf "[TMainForm]\r"
        for (i = 0; i < n; i++) printf "k%07d=vvvvvvvvvvvvvvvvvvvv\r", i }' ;;
    blanks_around_equals) awk -v n=$lines 'BEGIN { printf "[TMainForm]\n"
        for (i = 0; i < n; i++) printf "k%07d =  vvvvvvvvvvvvvvvvv\n", i }' ;;
    sections) awk -v n=$lines 'BEGIN {
        for (i = 0; i < n; i++) printf "[s%07dvvvvvvvvvvvvvvvvvvvvv]\r\n", i
        printf "[TMainForm]\r\n" }' ;;
    one_line) printf '[TMainForm]\r\nk='; head -c 50000000 /dev/zero | tr '\0' 7 ;;
    esac >"$2"
}
cr=$'\r'
declare -A entry=(
    [crlf]="^k[0-9]\{7\}=v\{20\}$cr\$" [cr_only]="^k[0-9]\{7\}=v\{20\}$cr\$"
    [blanks_around_equals]="^k[0-9]\{7\}=v\{17\}$cr\$"
    [sections]="^\[s[0-9]\{7\}v\{21\}\]$cr\$" [one_line]="^k=7*$cr\$"
)
declare -A count=([one_line]=1)

for shape in crlf cr_only blanks_around_equals sections one_line; do
    dir=$E2E_TMP/$shape
    mkdir -p "$dir"
    make_file "$shape" "$dir/Dorvan.ini"
    began=$(date +%s.%N)
    e2e_start_app --dir "$dir"
    pid=$E2E_PID
    up=$(cpu_seconds "$pid")
    e2e_log "$shape: window up after $(echo "$(date +%s.%N) - $began" | bc) s, $up s of processor time, peak memory $(awk '/VmHWM/ { print $2, $3 }' "/proc/$pid/status")"
    # Moved, so that the state save has a new position to write.
    e2e_move_window 200 150
    before=$(cpu_seconds "$pid")
    began=$(date +%s.%N)
    # The close box for most shapes, a SIGTERM for one: both close the window the same way.
    if [[ $shape == sections ]]; then kill -TERM "$pid"; else e2e_close_wm; fi
    follow_to_end "$pid"
    ended=$(echo "$last_cpu - $before" | bc)
    e2e_log "$shape: ended $(echo "$(date +%s.%N) - $began" | bc) s after the close request, $ended s of processor time"
    e2e_wait_exit
    e2e_check_eq "$shape: exit code" 0 "$E2E_EXIT_CODE"
    e2e_check "$shape: window up within $start_bound s of processor time ($up)" below "$up" "$start_bound"
    e2e_check "$shape: ended within $end_bound s of processor time ($ended)" below "$ended" "$end_bound"
    e2e_check "$shape: the state saved" grep -q '^NormPos=' "$E2E_INI"
    e2e_check_eq "$shape: every entry kept" "${count[$shape]:-$lines}" "$(grep -c "${entry[$shape]}" "$E2E_INI")"
    [[ $shape != one_line ]] || e2e_check "one_line: the line kept whole" \
        test "$(grep -m1 '^k=' "$E2E_INI" | wc -c)" -eq 50000004
done

# Started once more and closed where it came up: the state save and the close find no byte to
# change and leave the file alone.
e2e_start_app --dir "$E2E_TMP/crlf"
before=$(stat -c '%i %y' "$E2E_INI")
e2e_close_wm
e2e_wait_exit
e2e_check_eq "unchanged state: exit code" 0 "$E2E_EXIT_CODE"
e2e_check_eq "unchanged state: the file not rewritten" "$before" "$(stat -c '%i %y' "$E2E_INI")"
e2e_finish
