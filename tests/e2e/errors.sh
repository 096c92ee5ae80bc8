#!/usr/bin/env bash
# Errors reach a modal box captioned "Dorvane" and leave the window usable: a product of VAT rate
# and gross beyond the amount range, a rate beyond the range of a double, and a save beyond the
# file-size limit.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# Sets the rate and gross fields as a user does and presses "Calculate".
calculate() { # rate, gross
    e2e_click rate
    e2e_key ctrl+a
    e2e_type "$1"
    e2e_click gross
    e2e_key ctrl+a
    e2e_type "$2"
    e2e_click calculate
}

# Closes every box the program puts up in a row; prints how many there were, counting at most
# ten, so that an endless chain of boxes fails the count instead of hanging the test.
dismiss_boxes() {
    local count=0
    while ((count < 10)) && e2e_wait_box 2; do
        e2e_dismiss_box
        count=$((count + 1))
    done
    echo "$count"
}

no_box() { ! e2e_wait_box 1; }

e2e_start_x
e2e_start_app --lang en_US.UTF-8

calculate 15 100
e2e_check_eq "before the error: VAT" '$13.04' "$(e2e_read_field vat)"

# One ten-thousandth more gross than the largest product that fits.
calculate 1000 92233720368547.7581
e2e_check "product out of range: an error box comes up" e2e_wait_box 5
boxes=$(dismiss_boxes)
e2e_check_eq "product out of range: one box" 1 "$boxes"
e2e_check_eq "product out of range: VAT unchanged" '$13.04' "$(e2e_read_field vat)"
e2e_check_eq "product out of range: net unchanged" '$86.96' "$(e2e_read_field net)"
calculate 20 120
e2e_check_eq "after the box: VAT computed afresh" '$20.00' "$(e2e_read_field vat)"
e2e_check_eq "after the box: net computed afresh" '$100.00' "$(e2e_read_field net)"

# A rate of 400 nines does not fit a double; showing it is an overflow, reported each time the
# field shows it. The user then types over it where it stands.
nines=$(printf '9%.0s' {1..400})
e2e_click rate
e2e_key ctrl+a
e2e_paste "$nines"
e2e_check "rate beyond a double: an error box comes up" e2e_wait_box 5
boxes=$(dismiss_boxes)
# One attempt to show, one box: neither the box taking the activation from the field nor
# giving it back is another attempt.
e2e_check_eq "rate beyond a double: one box" 1 "$boxes"
e2e_check "rate beyond a double: the program still runs" e2e_app_running
e2e_key ctrl+a
e2e_type 15
e2e_click gross
e2e_key ctrl+a
e2e_type 100
e2e_click calculate
e2e_check "after the overflow: no further box" no_box
e2e_check_eq "after the overflow: VAT of an ordinary rate" '$13.04' "$(e2e_read_field vat)"
e2e_check_eq "after the overflow: net of an ordinary rate" '$86.96' "$(e2e_read_field net)"

e2e_click exit
e2e_wait_exit
e2e_check_eq "Exit ends the program with exit code 0" 0 "$E2E_EXIT_CODE"

# A file-size limit smaller than the new settings file: the save fails with the system's text in
# the box instead of ending the program, the old file stays and no temporary file is left.
old_ini=$'[MainFrm]\r\nVatRateEdit_Text=5\r\n\r\n'
e2e_start_app --via "prlimit --fsize=${#old_ini}" --ini "$old_ini"
e2e_tab
e2e_type 6
e2e_click exit
e2e_check "file-size limit: the save's error box" e2e_wait_box 5
dismiss_boxes >/dev/null
e2e_wait_exit
e2e_check_eq "file-size limit: exit code" 0 "$E2E_EXIT_CODE"
e2e_check_eq "file-size limit: the old file kept" "${old_ini}x" "$(cat "$E2E_INI"; printf x)"
e2e_check "file-size limit: no temporary file left" \
    test -z "$(find "$E2E_APP_DIR" -name '.Dorvan.ini.*.tmp')"
e2e_finish
