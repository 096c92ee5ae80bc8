#!/usr/bin/env bash
# The calculation under German and French regional formats: comma as decimal separator, the
# currency symbol after the number, digits grouped with the locale's numeric thousands separator,
# as the C library defines it. Money from one locale and numbers from another tell that separator
# apart from the money's own one (mon_thousands_sep), which the program does not use. Locales
# whose strings are in a single-byte character set (compiled into the build tree, read through
# LOCPATH) show the same symbol and separators as their UTF-8 twins would. A result pasted into
# the amount field reads as itself.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_start_x

generated=${E2E_GENERATED_LOCALES:-}
[[ -d "$generated" ]] || e2e_fatal "no generated locales in '$generated' (ctest -R generate_locales)"

# name | LANG | LC_NUMERIC | LOCPATH | how the window is closed
sessions=(
    "de_DE|de_DE.UTF-8|de_DE.UTF-8||alt_f4"
    "fr_FR|fr_FR.UTF-8|fr_FR.UTF-8||box"
    "de_DE money, fr_FR numbers|de_DE.UTF-8|fr_FR.UTF-8||exit"
    "fr_FR in ISO-8859-1|fr_FR.ISO-8859-1|fr_FR.ISO-8859-1|$generated|exit"
    "ru_RU in KOI8-R|ru_RU.KOI8-R|ru_RU.KOI8-R|$generated|exit"
)
for session in "${sessions[@]}"; do
    IFS='|' read -r session_name lang numeric locpath close <<<"$session"
    # What the C library says, in the locale's own character set, turned into UTF-8 as the
    # clipboard carries it.
    c_library() {
        env -u LC_ALL LANG="$lang" LC_NUMERIC="$numeric" ${locpath:+LOCPATH="$locpath"} \
            locale "$1" | iconv -f "$(env LC_ALL="$lang" ${locpath:+LOCPATH="$locpath"} locale charmap)" -t UTF-8
    }
    group=$(c_library thousands_sep)
    symbol=$(c_library currency_symbol)
    [[ -n "$group" ]] || e2e_fatal "$session_name: the C library gives no thousands separator"
    [[ -n "$symbol" ]] || e2e_fatal "$session_name: the C library gives no currency symbol"
    money_group=$(c_library mon_thousands_sep)
    if [[ $lang != "$numeric" && $money_group == "$group" ]]; then
        e2e_fatal "$session_name: both separators are '$group', the session tells them not apart"
    fi
    # name | rate typed | gross typed | VAT shown | net shown
    rows=(
        "15 % of 100|15|100|13,04 $symbol|86,96 $symbol"
        "rounded twice|7,7|11,82|0,84 $symbol|10,98 $symbol"
        "grouped by threes|15|1000000000000|130${group}434${group}782${group}608,70 $symbol|869${group}565${group}217${group}391,30 $symbol"
    )
    if [[ -n "$locpath" ]]; then
        LOCPATH=$locpath e2e_start_app --lang "$lang" --numeric "$numeric"
    else
        e2e_start_app --lang "$lang" --numeric "$numeric"
    fi
    for row in "${rows[@]}"; do
        IFS='|' read -r name rate gross vat net <<<"$row"
        e2e_click rate
        e2e_key ctrl+a
        e2e_type "$rate"
        e2e_tab
        e2e_type "$gross"
        e2e_click calculate
        e2e_check_eq "$session_name $name: VAT" "$vat" "$(e2e_read_field vat)"
        e2e_check_eq "$session_name $name: net" "$net" "$(e2e_read_field net)"
    done
    # The last VAT as shown, copied and pasted over the gross amount, reads as the same amount.
    shown=$(e2e_read_field vat)
    e2e_click gross
    e2e_key ctrl+a
    e2e_paste "$shown"
    e2e_tab
    e2e_check_eq "$session_name: a shown amount pasted back" "$shown" "$(e2e_read_field gross)"
    # A full stop is no decimal separator here: it is refused as it is typed.
    e2e_click rate
    e2e_key ctrl+a
    e2e_type "1.5"
    e2e_tab
    e2e_check_eq "$session_name: a full stop typed into the rate is refused" "15,00" \
        "$(e2e_read_field rate)"
    # Closed by the window manager (Alt+F4, the close box) or by "Exit".
    case $close in
    alt_f4) how="Alt+F4" && e2e_close_alt_f4 ;;
    box) how="the close box" && e2e_close_box ;;
    exit) how="Exit" && e2e_click exit ;;
    esac
    e2e_wait_exit
    e2e_check_eq "$session_name: $how ends the program with exit code 0" 0 "$E2E_EXIT_CODE"
done
e2e_finish
