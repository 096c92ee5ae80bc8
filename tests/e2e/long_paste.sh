#!/usr/bin/env bash
# Ten megabytes of digits pasted into the rate field, as a user might by mistake: the number
# does not fit a double, so the field keeps showing the text (after the overflow's box). The
# window must stay responsive throughout: every step a user takes answers within half a second
# of the program's processor time, the caret's blinking costs nothing worth measuring, and the
# text goes out again by copy exactly as it came in.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# The program's processor time so far, in seconds (user and system).
processor_seconds() {
    local ticks
    ticks=$(awk '{ print $14 + $15 }' "/proc/$E2E_PID/stat")
    awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", t / hz }'
}

# Runs a step and checks that the program spent less than LIMIT seconds on it.
answers_within() { # limit name command...
    local limit=$1 name=$2 before after spent
    shift 2
    before=$(processor_seconds)
    "$@"
    # Whatever the step set off is done once the program answers the window manager's ping
    # and an X round trip: the next query goes through after it.
    sleep 0.3
    xdotool getactivewindow >/dev/null
    after=$(processor_seconds)
    spent=$(awk -v a="$after" -v b="$before" 'BEGIN { printf "%.2f", a - b }')
    e2e_log "$name: $spent s of processor time"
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

e2e_click rate
e2e_key ctrl+a
paste_and_box() {
    e2e_key ctrl+v
    e2e_check "ten megabytes: the overflow's box comes up" e2e_wait_box 20
    e2e_dismiss_box
}
answers_within 1.0 "paste of 10 MB and its box" paste_and_box
e2e_check "the program still runs" e2e_app_running

# The focused field holding the text, left alone: a blinking caret must not lay it out.
answers_within 0.2 "three seconds with the focus in the field" sleep 3
answers_within 0.5 "Home" e2e_key Home
answers_within 0.5 "typing a digit" e2e_key 7
answers_within 0.5 "End" e2e_key End
answers_within 0.5 "Shift+Left" e2e_key shift+Left
answers_within 0.5 "Ctrl+A" e2e_key ctrl+a

expected=$( (printf '7'; cat "$digits") | sha256sum | cut -d' ' -f1)
sentinel="e2e-$RANDOM"
e2e_clipboard_set "$sentinel"
answers_within 0.5 "copy" e2e_key ctrl+c
_e2e_clipboard_replaced() { [[ "$(clipboard_bytes)" == "$((size + 1))" ]]; }
e2e_wait_until 20 "the copied text on the clipboard" _e2e_clipboard_replaced
e2e_check_eq "copy gives the text back exactly, with the typed digit" "$expected" "$(clipboard_digest)"

# Typed over, the field holds an ordinary rate again, and the window calculates with it.
e2e_type 15
answers_within 0.5 "leaving with Tab" e2e_key Tab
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
