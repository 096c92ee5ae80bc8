#!/usr/bin/env bash
# The rate and the window's place come back at the next start, whether the program was left by
# "Exit" or closed by the window manager, from "Dorvan.ini" beside the program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_start_x 1024x768x24 96
dir=$E2E_TMP/portable
e2e_start_app --dir "$dir"

read -r width height <<<"$(e2e_client_size)"
read -r left right top bottom <<<"$(xprop -id "$E2E_WIN" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
centre_x=$(((1024 - width - left - right) / 2))
centre_y=$(((768 - height - top - bottom) / 2))
e2e_check_eq "first start: centred on the screen" "$centre_x $centre_y" "$(e2e_window_pos)"
e2e_check "first start: no settings file yet" test ! -e "$E2E_INI"

# Left by "Exit": the rate field has been left, so its formatted text is saved.
e2e_tab
e2e_type 17.5
e2e_move_window 100 120
e2e_click exit
e2e_wait_exit
e2e_check_eq "Exit: exit code 0" 0 "$E2E_EXIT_CODE"
e2e_check "Exit: Dorvan.ini written beside the program" test -s "$dir/Dorvan.ini"

e2e_start_app --dir "$dir"
e2e_check_eq "after Exit: window where it was left" "100 120" "$(e2e_window_pos)"
e2e_check_eq "after Exit: rate restored" "17.50" "$(e2e_read_field rate)"

# Closed by the window manager while the rate field still holds what was typed.
e2e_move_window 300 200
e2e_click rate
e2e_key ctrl+a
e2e_type 7.7
e2e_close_wm
e2e_wait_exit
e2e_check_eq "window manager's close: exit code 0" 0 "$E2E_EXIT_CODE"

e2e_start_app --dir "$dir"
e2e_check_eq "after the window manager's close: window where it was left" "300 200" "$(e2e_window_pos)"
e2e_check_eq "after the window manager's close: rate restored" "7.70" "$(e2e_read_field rate)"
e2e_click exit
e2e_wait_exit
e2e_finish
