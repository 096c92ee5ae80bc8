#!/usr/bin/env bash
# The end of a run under pressure: a second close signal during shut-down, temporary files that
# killed saves left behind, a private settings file, two copies closing together; a session
# manager's checkpoint and log-off; a save that fails when nobody is at the window; standard
# error a pipe nobody reads; the X connection killed, and the X server ending under the program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# Status 0 when the program ends within SECONDS; otherwise it is killed, status 1.
ends_within() { # seconds
    local deadline=$((SECONDS + $1))
    while e2e_app_running; do
        if ((SECONDS >= deadline)); then
            kill -KILL "$E2E_PID" 2>/dev/null || true
            e2e_wait_exit
            return 1
        fi
        sleep 0.05
    done
    e2e_wait_exit
}

no_box() { ! e2e_wait_box 1; }

# Makes the settings file refuse every change, root included, until the script ends.
make_immutable() {
    chattr +i "$1"
    e2e_at_exit chattr -i "$1"
}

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

rate_in() { LC_ALL=C sed -n 's/^VatRateEdit_Text=\(.*\)\r$/\1/p' "$1"; }

# Starts the copy in DIR and waits until the session manager has its first save.
start_in_session() { # dir
    e2e_start_app --dir "$1"
    e2e_sm_wait registered "$E2E_TIMEOUT" || e2e_fatal "the program did not register"
    e2e_sm_wait "save-yourself-done 1" || e2e_fatal "no answer to the first save"
}

# A checkpoint saves the state but is no log-off query: "Exit" afterwards saves again. A log-off
# (a shutdown's save, then Die) ends the program with the state saved.
e2e_start_session_manager
dir=$E2E_TMP/session
start_in_session "$dir"
e2e_tab
e2e_type 12
e2e_key Tab
e2e_sm checkpoint any
e2e_check "checkpoint: answered" e2e_sm_wait "save-yourself-done 1"
e2e_check_eq "checkpoint: rate saved" 12.00 "$(rate_in "$E2E_INI")"
e2e_check "checkpoint: the program goes on" e2e_app_running
e2e_click rate
e2e_key ctrl+a
e2e_type 34
e2e_click exit
e2e_check "Exit after a checkpoint: ends" ends_within "$E2E_TIMEOUT"
e2e_check_eq "Exit after a checkpoint: exit code" 0 "$E2E_EXIT_CODE"
e2e_check_eq "Exit after a checkpoint: the new rate saved" 34.00 "$(rate_in "$E2E_INI")"

start_in_session "$dir"
e2e_tab
e2e_type 56
e2e_key Tab
e2e_sm shutdown any
e2e_check "log-off: answered" e2e_sm_wait "save-yourself-done 1"
e2e_sm die
e2e_check "log-off: Die ends the program" ends_within "$E2E_TIMEOUT"
e2e_check_eq "log-off: exit code" 0 "$E2E_EXIT_CODE"
e2e_check_eq "log-off: rate saved" 56.00 "$(rate_in "$E2E_INI")"

# A log-off that another client cancels: the program goes on, and Qt does not tell the shutdown's
# save from a checkpoint's, so "Exit" saves the later rate too.
start_in_session "$dir"
e2e_tab
e2e_type 61
e2e_key Tab
e2e_sm shutdown any
e2e_check "cancelled log-off: answered" e2e_sm_wait "save-yourself-done 1"
e2e_sm cancel
e2e_check_eq "cancelled log-off: rate saved" 61.00 "$(rate_in "$E2E_INI")"
e2e_click rate
e2e_key ctrl+a
e2e_type 62
e2e_click exit
e2e_check "Exit after a cancelled log-off: ends" ends_within "$E2E_TIMEOUT"
e2e_check_eq "Exit after a cancelled log-off: the later rate saved" 62.00 "$(rate_in "$E2E_INI")"

# A log-off that allows no interaction, with a save that fails: reported on standard error, no
# box holds up the session's end.
dir=$E2E_TMP/session-failing
mkdir -p "$dir"
printf '[MainFrm]\r\nVatRateEdit_Text=5\r\n\r\n' >"$dir/Dorvan.ini"
start_in_session "$dir"
make_immutable "$E2E_INI"
e2e_sm shutdown none
e2e_check "log-off without interaction, failing save: answered at once" \
    e2e_sm_wait "save-yourself-done 1"
e2e_check "log-off without interaction, failing save: no box" no_box
e2e_sm die
e2e_check "log-off without interaction, failing save: ends" ends_within "$E2E_TIMEOUT"
e2e_check_eq "log-off without interaction, failing save: exit code" 0 "$E2E_EXIT_CODE"
e2e_check "log-off without interaction, failing save: reported on standard error" \
    grep -q "^Dorvane: Cannot create file \"$E2E_INI\"" "$E2E_TMP/output.log"
e2e_stop_session_manager

# SIGTERM with a save that fails: reported on standard error, no box, exit code 0.
dir=$E2E_TMP/term-failing
e2e_start_app --dir "$dir"
e2e_click exit
e2e_wait_exit
e2e_start_app --dir "$dir"
make_immutable "$E2E_INI"
e2e_tab
e2e_type 3 # a change to save
: >"$E2E_TMP/output.log"
kill -TERM "$E2E_PID"
e2e_check "SIGTERM, failing save: ends without a box" ends_within 5
e2e_check_eq "SIGTERM, failing save: exit code" 0 "$E2E_EXIT_CODE"
e2e_check "SIGTERM, failing save: reported on standard error" \
    grep -q "^Dorvane: Cannot create file \"$E2E_INI\"" "$E2E_TMP/output.log"
# A box already up (a person pressed "Exit" and the save failed): SIGTERM still ends the program.
e2e_start_app --dir "$dir"
e2e_tab
e2e_type 4
e2e_click exit
e2e_check "Exit, failing save: the box comes up" e2e_wait_box 5
kill -TERM "$E2E_PID"
e2e_check "SIGTERM while the box is up: ends" ends_within 5
e2e_check_eq "SIGTERM while the box is up: exit code" 0 "$E2E_EXIT_CODE"

# Standard error a pipe nobody reads, written at start (Qt's plugin report): the program runs
# and saves as usual.
dir=$E2E_TMP/broken-stderr
e2e_start_app --dir "$dir" --env QT_DEBUG_PLUGINS=1 --stderr broken
e2e_tab
e2e_type 9
e2e_click exit
e2e_wait_exit
e2e_check_eq "standard error a broken pipe: exit code" 0 "$E2E_EXIT_CODE"
e2e_check_eq "standard error a broken pipe: rate saved" 9.00 "$(rate_in "$dir/Dorvan.ini")"

# The X server closes the program's connection (xkill), then the X server ends under another
# copy: each time the rate as typed and the window's place are saved, and the exit code tells
# that the display went.
dir=$E2E_TMP/killed-client
e2e_start_app --dir "$dir"
e2e_move_window 150 160
e2e_tab
e2e_type 6.5
xkill -id "$E2E_WIN" >/dev/null
e2e_check "connection killed: the program ends" ends_within "$E2E_TIMEOUT"
e2e_check_eq "connection killed: exit code" 69 "$E2E_EXIT_CODE"
e2e_check_eq "connection killed: rate saved as typed" 6.5 "$(rate_in "$dir/Dorvan.ini")"
e2e_check "connection killed: place saved" grep -q $'^NormPos=150,160,' "$dir/Dorvan.ini"

dir=$E2E_TMP/display-lost
e2e_start_app --dir "$dir"
e2e_move_window 200 210
e2e_tab
e2e_type 7.5
kill -TERM "$E2E_XVFB_PID"
e2e_check "X server gone: the program ends" ends_within "$E2E_TIMEOUT"
e2e_check_eq "X server gone: exit code" 69 "$E2E_EXIT_CODE"
e2e_check_eq "X server gone: rate saved as typed" 7.5 "$(rate_in "$dir/Dorvan.ini")"
e2e_check "X server gone: place saved" grep -q $'^NormPos=200,210,' "$dir/Dorvan.ini"

e2e_finish
