#!/usr/bin/env bash
# Another program changes Dorvan.ini while Dorvane runs, at the same size and with the file's
# times put back, as a copy or sync tool may; on exFAT, whose change time follows the
# modification time, nothing but the bytes then tells. The exit's save keeps that change beside
# the window's state, and the close writes nothing over it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_start_x 1024x768x24 96
dir=$E2E_TMP/portable
mkdir -p "$dir"
before=$'[MainFrm]\r\nVatRateEdit_Text=15.00\r\n\r\n[Other]\r\nKey=aaaa\r\n\r\n'
after=$'[MainFrm]\r\nVatRateEdit_Text=15.00\r\n\r\n[Other]\r\nKey=bbbb\r\n\r\n'
printf '%s' "$before" >"$dir/Dorvan.ini"
touch -d '2020-01-01 00:00:00' "$dir/Dorvan.ini"
e2e_start_app --dir "$dir"
e2e_check_eq "rate restored" "15.00" "$(e2e_read_field rate)"

seen=$(stat -c '%i %s %Y' "$E2E_INI")
touch -r "$E2E_INI" "$E2E_TMP/times"
printf '%s' "$after" >"$E2E_INI" # in place: the same file, the same size
touch -r "$E2E_TMP/times" "$E2E_INI"
e2e_check_eq "changed in the same file at the same size and times" "$seen" \
    "$(stat -c '%i %s %Y' "$E2E_INI")"

e2e_move_window 200 150
e2e_close_wm
e2e_wait_exit
e2e_check_eq "exit code" 0 "$E2E_EXIT_CODE"
e2e_check "the other program's change kept" grep -q $'^Key=bbbb\r$' "$E2E_INI"
e2e_check "the window's state saved" grep -q $'^NormPos=' "$E2E_INI"
e2e_finish
