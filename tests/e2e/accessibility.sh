#!/usr/bin/env bash
# The program as a screen reader sees it through AT-SPI: the window, its six controls, the
# results as text, a result field that no tool can write into, and the fields' edit menu in the
# captions of Qt's line edit in the user's language.
set -euo pipefail
# A session bus of this test's own (a desktop always has one), ended with the test.
if [[ -z "${E2E_PRIVATE_BUS:-}" ]]; then
    exec env E2E_PRIVATE_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
atspi() { e2e_atspi "$@"; }

e2e_start_x
e2e_start_atspi
e2e_start_app --lang en_US.UTF-8

_in_registry() { atspi tree >"$E2E_TMP/tree" && grep -q '^push button|Exit|' "$E2E_TMP/tree"; }
e2e_wait_until 20 "the program in the AT-SPI registry" _in_registry

# role|name|states|labelled-by of one object in the tree, by role and name.
object() { awk -F'|' -v role="$1" -v name="$2" '$1 == role && $2 == name { print; exit }' \
    "$E2E_TMP/tree"; }
has_state() { tr ',' '\n' <<<"$(cut -d'|' -f3 <<<"$1")" | grep -qx "$2"; }
lacks_state() { ! has_state "$@"; }
labelled() { cut -d'|' -f4 <<<"$1"; }

e2e_check_eq "frames in the program" 1 "$(cut -d'|' -f1 "$E2E_TMP/tree" | grep -cx frame)"
e2e_check "the frame is named Dorvane" test -n "$(object frame Dorvane)"
panel=$(sed -n 2p "$E2E_TMP/tree")
e2e_check "the panel inside the frame is a panel, no frame ($panel)" \
    grep -qE '^(panel|filler)\|' <<<"$panel"

calculate=$(object "push button" Calculate)
e2e_check "Calculate is a focusable push button" has_state "$calculate" focusable
e2e_check "Calculate has the focus at start" has_state "$calculate" focused
e2e_check "Exit is a focusable push button" has_state "$(object "push button" Exit)" focusable

# name, label: the editable fields, then the read-only results.
for row in "VAT Rate|VAT Rate:" "Incl VAT|Incl VAT :"; do
    IFS='|' read -r name label <<<"$row"
    field=$(object text "$name")
    e2e_check "$name is a text field" test -n "$field"
    e2e_check "$name is editable" has_state "$field" editable
    e2e_check "$name is not read-only" lacks_state "$field" "read only"
    e2e_check_eq "$name labelled by" "$label" "$(labelled "$field")"
done
for row in "VAT|VAT:" "Excl VAT|Excl VAT :"; do
    IFS='|' read -r name label <<<"$row"
    field=$(object text "$name")
    e2e_check "$name is a text field" test -n "$field"
    e2e_check "$name is read-only" has_state "$field" "read only"
    e2e_check "$name is not editable" lacks_state "$field" editable
    e2e_check "$name takes the focus" has_state "$field" focusable
    e2e_check_eq "$name labelled by" "$label" "$(labelled "$field")"
done

# A calculation typed by a user; the results read as text.
e2e_tab; e2e_type 15; e2e_tab; e2e_type 100
e2e_click calculate
_vat_shown() { [[ "$(atspi text VAT)" == '$13.04' ]]; }
e2e_wait_until 5 "the VAT result through AT-SPI" _vat_shown
e2e_check_eq "VAT read through AT-SPI" '$13.04' "$(atspi text VAT)"
e2e_check_eq "Excl VAT read through AT-SPI" '$86.96' "$(atspi text "Excl VAT")"

# A tool's write into a result is refused, and the field shows what it showed.
for name in VAT "Excl VAT"; do
    e2e_check_eq "setTextContents on $name" "no editable text" "$(atspi set-text "$name" 999)"
done
e2e_check_eq "VAT after the write, through AT-SPI" '$13.04' "$(atspi text VAT)"
e2e_check_eq "VAT after the write, as copied by a user" '$13.04' "$(e2e_read_field vat)"
e2e_check_eq "Excl VAT after the write, as copied by a user" '$86.96' "$(e2e_read_field net)"
# Into an editable field a tool's text goes as if pasted whole: filtered and formatted.
e2e_check_eq "setTextContents on Incl VAT" True "$(atspi set-text "Incl VAT" '1,234.5x')"
e2e_check_eq "Incl VAT after a tool's write" '$1,234.50' "$(e2e_read_field gross)"

# Without a Qt translation (English) the menu has the program's own captions; a reader names
# them without their accelerators.
e2e_check_eq "the edit menu in en_US" "Undo - Cut Copy Paste Delete - Select All" \
    "$(e2e_menu_entries gross | paste -sd' ')"
e2e_key Escape
e2e_click exit
e2e_wait_exit
e2e_check_eq "exit code" 0 "$E2E_EXIT_CODE"

# locale | the menu's entries
menus=(
    "de_DE.UTF-8|Rückgängig - Ausschneiden Kopieren Einfügen Löschen - Alles auswählen"
    "fr_FR.UTF-8|Annuler - Couper Copier Coller Supprimer - Tout sélectionner"
)
for row in "${menus[@]}"; do
    IFS='|' read -r lang entries <<<"$row"
    e2e_start_app --lang "$lang"
    e2e_wait_until 20 "the program in the AT-SPI registry" _in_registry
    e2e_check_eq "the edit menu in $lang" "$entries" "$(e2e_menu_entries vat | paste -sd' ')"
    e2e_key Escape
    e2e_check_eq "$lang: the labels stay the window's own" "Incl VAT :" \
        "$(grep -m1 '^text|Incl VAT|' "$E2E_TMP/tree" | cut -d'|' -f4)"
    e2e_click exit
    e2e_wait_exit
    e2e_check_eq "$lang: exit code" 0 "$E2E_EXIT_CODE"
done
e2e_finish
