#!/usr/bin/env bash
# The end of a run under pressure: a second close signal during shut-down, temporary files that
# killed saves left behind, a private settings file, two copies closing together.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_start_x 1024x768x24 96

# A second SIGTERM 0 to 40 ms after the first, while the program saves and shuts down: the save
# is made and the program still ends with exit code 0.
dir=$E2E_TMP/signals
for delay in 0 0.005 0.01 0.02 0.02 0.02 0.03 0.04; do
    e2e_start_app --dir "$dir"
    rm -f "$E2E_INI"
    kill -TERM "$E2E_PID"
    sleep "$delay"
    kill -TERM "$E2E_PID" 2>/dev/null || true
    e2e_wait_exit
    e2e_check_eq "second SIGTERM after ${delay}s: exit code" 0 "$E2E_EXIT_CODE"
    e2e_check "second SIGTERM after ${delay}s: state saved" grep -q '^VatRateEdit_Text=0' "$E2E_INI"
done

# Temporary files of saves killed in earlier runs go at the next start; one whose process still
# lives (this script) stays, and so does anything else.
dir=$E2E_TMP/leftovers
mkdir -p "$dir"
sleep 0 &
ended=$!
wait "$ended"
printf 'x' >"$dir/.Dorvan.ini.$ended.0.tmp"
printf 'x' >"$dir/.Dorvan.ini.$ended.1.tmp"
printf 'x' >"$dir/.Dorvan.ini.$$.2.tmp"
printf 'x' >"$dir/Dorvan.ini.bak"
e2e_start_app --dir "$dir"
e2e_check "leftovers of ended saves removed" \
    test ! -e "$dir/.Dorvan.ini.$ended.0.tmp" -a ! -e "$dir/.Dorvan.ini.$ended.1.tmp"
e2e_check "temporary file of a live process kept" test -e "$dir/.Dorvan.ini.$$.2.tmp"
e2e_check "other files kept" test -e "$dir/Dorvan.ini.bak"
e2e_click exit
e2e_wait_exit
e2e_check_eq "after the sweep: exit code" 0 "$E2E_EXIT_CODE"

# A private settings file stays private through a save.
dir=$E2E_TMP/private
e2e_start_app --dir "$dir"
e2e_click exit
e2e_wait_exit
chmod 600 "$dir/Dorvan.ini"
e2e_start_app --dir "$dir"
e2e_click exit
e2e_wait_exit
e2e_check_eq "private file: mode after a save" 600 "$(stat -c %a "$dir/Dorvan.ini")"

# Two copies in one folder, each with its own rate, closed at the same moment: the file holds one
# copy's whole state (its rate and the position saved with it), never a mix.
dir=$E2E_TMP/two
e2e_start_app --dir "$dir"
e2e_click exit
e2e_wait_exit
mixed=0
for round in 1 2 3 4 5 6; do
    pids=()
    for rate in 11 22; do
        e2e_start_app --dir "$dir"
        e2e_tab
        e2e_type "$rate"
        e2e_key Tab
        e2e_move_window "$((rate * 10))" "$((rate * 10 + 5))" # each copy's own place
        pids+=("$E2E_PID")
    done
    kill -TERM "${pids[@]}"
    for pid in "${pids[@]}"; do
        E2E_PID=$pid
        e2e_wait_exit
        e2e_check_eq "two copies, round $round: exit code" 0 "$E2E_EXIT_CODE"
    done
    rate=$(LC_ALL=C sed -n 's/^VatRateEdit_Text=\(.*\)\r$/\1/p' "$dir/Dorvan.ini")
    tagged=$(LC_ALL=C sed -n 's/^NormPos(1024x768)=\(.*\)\r$/\1/p' "$dir/Dorvan.ini")
    plain=$(LC_ALL=C sed -n 's/^NormPos=\(.*\)\r$/\1/p' "$dir/Dorvan.ini")
    e2e_log "round $round: rate $rate, NormPos $plain"
    case $rate,$plain in
    22.00,220,225,* | 11.00,110,115,*) [[ $tagged == "$plain" ]] || mixed=$((mixed + 1)) ;;
    *) mixed=$((mixed + 1)) ;;
    esac
done
e2e_check_eq "two copies: rounds with a mixed file" 0 "$mixed"
e2e_check "two copies: no temporary file left" \
    test -z "$(find "$dir" -name '.Dorvan.ini.*.tmp')"

e2e_finish
