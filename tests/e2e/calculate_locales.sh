#!/usr/bin/env bash
# The calculation under German and French regional formats: comma as decimal separator, the euro
# sign after the number, the locale's own digit grouping.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_start_x

for lang in de_DE.UTF-8 fr_FR.UTF-8; do
    group=$(LC_ALL=$lang locale mon_thousands_sep)
    # name | rate typed | gross typed | VAT shown | net shown
    rows=(
        "15 % of 100|15|100|13,04 €|86,96 €"
        "rounded twice|7,7|11,82|0,84 €|10,98 €"
        "grouped by threes|15|1000000000000|130${group}434${group}782${group}608,70 €|869${group}565${group}217${group}391,30 €"
    )
    e2e_start_app --lang "$lang"
    for row in "${rows[@]}"; do
        IFS='|' read -r name rate gross vat net <<<"$row"
        e2e_click rate
        e2e_key ctrl+a
        e2e_type "$rate"
        e2e_tab
        e2e_type "$gross"
        e2e_click calculate
        e2e_check_eq "$lang $name: VAT" "$vat" "$(e2e_read_field vat)"
        e2e_check_eq "$lang $name: net" "$net" "$(e2e_read_field net)"
    done
    # A full stop is no decimal separator here: it is refused as it is typed.
    e2e_click rate
    e2e_key ctrl+a
    e2e_type "1.5"
    e2e_tab
    e2e_check_eq "$lang: a full stop typed into the rate is refused" "15,00" "$(e2e_read_field rate)"
    # Closed by the window manager: Alt+F4 for the one, the close box for the other.
    if [[ $lang == de_DE.UTF-8 ]]; then
        how="Alt+F4"
        e2e_close_alt_f4
    else
        how="the close box"
        e2e_close_box
    fi
    e2e_wait_exit
    e2e_check_eq "$lang: $how ends the program with exit code 0" 0 "$E2E_EXIT_CODE"
done
e2e_finish
