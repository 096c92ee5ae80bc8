#!/usr/bin/env bash
# Ten megabytes of digits pasted, as a user might by mistake. Into the gross field: the amount
# does not fit, and the field shows its formatted zero at once. Into the rate field: the number
# does not fit a double, so the field keeps showing the text (after the overflow's box), and the
# line edit lays all of it out on each change. That may be slow while the text stands there, but
# every step completes, the text goes out again by copy exactly as it came in, and the program
# ends with exit code 0 and the rate typed over it saved. The bounds are wide: they catch a
# window that freezes, not one that is slow.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

processor_ticks() { awk '{ print $14 + $15 }' "/proc/$E2E_PID/stat"; }

# Runs COMMAND, waits until CONDITION holds (what the step must have done), and checks that the
# program spent less than LIMIT seconds of processor time on it. A field holding the megabytes
# keeps the program busy as long as it has the focus, so the end of a step is what it did.
answers_within() { # limit name condition command...
    local limit=$1 name=$2 condition=$3 before after spent started
    shift 3
    before=$(processor_ticks) started=$SECONDS
    "$@"
    e2e_wait_until 120 "$name" "$condition"
    after=$(processor_ticks)
    spent=$(awk -v a="$after" -v b="$before" -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "%.2f", (a - b) / hz }')
    e2e_log "$name: $spent s of processor time, $((SECONDS - started)) s in all"
    e2e_check "$name answers within $limit s (spent $spent s)" \
        awk -v s="$spent" -v l="$limit" 'BEGIN { exit !(s < l) }'
}

clipboard_bytes() { timeout 20 xclip -selection clipboard -o 2>/dev/null | wc -c; }
clipboard_digest() { timeout 20 xclip -selection clipboard -o 2>/dev/null | sha256sum | cut -d' ' -f1; }

e2e_start_x
e2e_start_app --lang en_US.UTF-8

digits=$E2E_TMP/digits
for ((i = 0; i < 1048576; i++)); do printf '1234567890'; done >"$digits"
size=$(stat -c %s "$digits")
xclip -selection clipboard -i <"$digits" >/dev/null 2>&1
_e2e_clipboard_full() { [[ "$(clipboard_bytes)" == "$size" ]]; }
e2e_wait_until 20 "the clipboard to hold 10 MB" _e2e_clipboard_full

# The amount field stores the text shared, not copied, and shows only its formatted value.
e2e_click gross
e2e_key ctrl+a
e2e_type 5
e2e_key ctrl+a
# Ten megabytes beyond the largest amount read as zero, in place of the 5 typed.
_gross_reads_zero() { [[ "$(e2e_read_field gross)" == '$0.00' ]]; }
answers_within 2.0 "paste of 10 MB into the gross field" _gross_reads_zero e2e_key ctrl+v
xclip -selection clipboard -i <"$digits" >/dev/null 2>&1
e2e_wait_until 20 "the clipboard to hold 10 MB again" _e2e_clipboard_full

e2e_click rate
e2e_key ctrl+a
paste_and_box() {
    e2e_key ctrl+v
    e2e_check "ten megabytes: the overflow's box comes up" e2e_wait_box 60
    e2e_dismiss_box
}
answers_within 30 "paste of 10 MB into the rate field and its box" e2e_app_running paste_and_box

# A digit typed at the start, the selection moved, all of it copied: the copy holds every step.
expected=$( (printf '7'; cat "$digits") | sha256sum | cut -d' ' -f1)
e2e_clipboard_set "e2e-$RANDOM"
_e2e_clipboard_replaced() { [[ "$(clipboard_bytes)" == "$((size + 1))" ]]; }
answers_within 30 "Home, a digit, End, Shift+Left, Ctrl+A and copy" _e2e_clipboard_replaced \
    e2e_key Home 7 End shift+Left ctrl+a ctrl+c
e2e_check_eq "copy gives the text back exactly, with the typed digit" "$expected" "$(clipboard_digest)"

# Typed over, the field holds an ordinary rate again, and the window calculates with it.
_rate_reads_15() { [[ "$(e2e_read_field rate)" == 15.00 ]]; }
answers_within 30 "typing 15 over it and leaving with Tab" _rate_reads_15 e2e_key 1 5 Tab
e2e_click gross
e2e_key ctrl+a
e2e_type 115
e2e_click calculate
e2e_check_eq "a calculation after it: VAT" '$15.00' "$(e2e_read_field vat)"
e2e_check_eq "the rate typed over it" '15.00' "$(e2e_read_field rate)"

e2e_click exit
e2e_wait_exit
e2e_check_eq "Exit ends the program with exit code 0" 0 "$E2E_EXIT_CODE"
e2e_check "the rate typed over it is saved" grep -q '^VatRateEdit_Text=15\.00' "$E2E_INI"
e2e_finish
