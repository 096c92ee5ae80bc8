#!/usr/bin/env bash
# Every way of ending the program ends it with exit code 0: "Exit" pressed from the keyboard,
# the window manager's close (Alt+F4), and SIGTERM, SIGINT and SIGHUP, which count as a close
# request.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_start_x 1024x768x24 96

# "Calculate" has the focus at start; Shift+Tab goes round backwards to "Exit".
for key in Return space; do
    e2e_start_app
    e2e_backtab
    e2e_key "$key"
    e2e_wait_exit
    e2e_check_eq "$key on the focused Exit: exit code" 0 "$E2E_EXIT_CODE"
done

e2e_start_app
e2e_close_alt_f4
e2e_wait_exit
e2e_check_eq "Alt+F4: exit code" 0 "$E2E_EXIT_CODE"

for signal in TERM INT HUP; do
    e2e_start_app
    kill -s "$signal" "$E2E_PID"
    e2e_wait_exit
    e2e_check_eq "SIG$signal: exit code" 0 "$E2E_EXIT_CODE"
done

# Enter in a field presses nothing. Typing after it and reading the field back makes the program
# handle several more events and serve the clipboard: an end wrongly queued by the Return would
# have come by then, so only then is the program looked for.
e2e_start_app
e2e_tab
e2e_key Return
e2e_type 12
e2e_check_eq "Return in the rate field: the field takes typing after it" 12 "$(e2e_read_field rate)"
e2e_check "Return in the rate field ends nothing" e2e_app_running
e2e_click exit
e2e_wait_exit
e2e_check_eq "Exit after Return in a field: exit code" 0 "$E2E_EXIT_CODE"

e2e_finish
