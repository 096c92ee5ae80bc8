#!/usr/bin/env bash
# The widest results under five regional formats at 96 and 192 dpi: each result field shows its
# whole text, or, where even a smaller font cannot hold it, says it through its tooltip and
# accessible description; it is right-aligned whatever the script of the currency symbol (an
# Arabic one would make Qt lay the text out right to left); and a screen reader's character
# extents and hit tests find the characters where they are drawn. Looked at in window dumps, so
# the check does not trust the program's own account of where it drew. E2E_KEEP=1 keeps a PNG of
# each case under shots/.
set -euo pipefail
if [[ -z "${E2E_PRIVATE_BUS:-}" ]]; then
    exec env E2E_PRIVATE_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
image=$(dirname "$(readlink -f "$0")")/fit_image.py
mkdir -p "$E2E_TMP/shots"

# rate|gross|what the case is
cases=(
    "100|394231.76|six digits in both results"
    "100|2469135.78|seven digits in both results"
    "100|922337203685477.58|the largest results"
    "15|-922337203685477.58|the most negative net"
)

_in_registry() { e2e_atspi text "Excl VAT" >/dev/null; }
_vat_changed() { [[ "$(e2e_atspi text VAT)" != "$1" ]]; }

# The description column of the named object in the AT-SPI tree.
description() {
    e2e_atspi tree | awk -F'|' -v name="$1" '$1 == "text" && $2 == name { print $5; exit }'
}

# Checks one field in the window dump $1: field name $2, its name for the case $3.
check_field() {
    local dump=$1 name=$2 what=$3
    local text desc fx fy fw fh ax ay aw ah x y w h inset left right marks blanks length gap
    text=$(e2e_atspi text "$name")
    desc=$(description "$name")
    # The program places its widgets in its own pixels, E2E_CLIENT_W / fw device pixels each.
    read -r fx fy fw fh <<<"$(e2e_atspi extents Dorvane)"
    read -r ax ay aw ah <<<"$(e2e_atspi extents "$name")"
    x=$(((ax - fx) * E2E_CLIENT_W / fw)) y=$(((ay - fy) * E2E_CLIENT_W / fw))
    w=$((aw * E2E_CLIENT_W / fw)) h=$((ah * E2E_CLIENT_W / fw))
    # Inside the field's two-pixel frame, where a line edit clips its text.
    inset=$((2 * E2E_CLIENT_W / fw))
    read -r left right marks <<<"$(/usr/bin/python3 "$image" "$dump" ink "$x" "$y" "$w" "$h" "$inset")"
    # Blanks, no-break spaces and narrow no-break spaces leave no mark. Also the text's length,
    # as a reader counts offsets.
    read -r blanks length <<<"$(/usr/bin/python3 -c 'import sys; t = sys.argv[1]; print(len(t) - sum(c in " \u00a0\u202f" for c in t), len(t))' "$text")"
    gap=$((w - 2 * inset - 1 - right))
    e2e_log "$what: $name '$text' ink $left..$right of $((w - 2 * inset)), $marks marks, description '$desc'"
    e2e_check "$what: $name drawn clear of the field's left edge" test "$left" -gt 0
    # A right-aligned text ends at the caret's place and the font's overhang from the edge.
    e2e_check "$what: $name right-aligned, $gap px free on the right" \
        test "$gap" -le $((5 * E2E_CLIENT_W / fw))
    if [[ -n "$desc" ]]; then
        e2e_check_eq "$what: $name's description holds the whole text" "$text" "$desc"
    elif [[ $lang == ar_* || $lang == he_* ]]; then
        # The sheqel sign and the Arabic letters are drawn in strokes that need not touch.
        e2e_check "$what: $name shows a mark at least for each character of '$text'" \
            test "$marks" -ge "$blanks"
    else
        e2e_check_eq "$what: $name shows a mark for each character of '$text'" "$blanks" "$marks"
    fi
    # The characters' boxes as a reader gets them, in the dump's pixels: the leftmost one and
    # the rightmost one, each with its offset.
    local leftmost leftmost_x rightmost rightmost_x ink_left ink_right middle px
    px=$((E2E_CLIENT_W / fw))
    read -r leftmost leftmost_x rightmost rightmost_x <<<"$(e2e_atspi char-extents "$name" |
        awk -v fx="$fx" -v scale="$px" '
            { l = ($2 - fx) * scale; r = ($2 + $4 - fx) * scale
              if (!n++ || l < minl) { minl = l; lo = $1 } if (r > maxr) { maxr = r; hi = $1 } }
            END { print lo, minl, hi, maxr }')"
    ink_left=$((x + inset + left)) ink_right=$((x + inset + right))
    middle=$((fy + (y + h / 2) / px))
    # The first character drawn starts at the ink, give or take its bearing and the ink's faint
    # edge; the last one's box runs to its advance, up to three pixels past its ink.
    e2e_check_eq "$what: $name's leftmost character box is its first character's" 0 "$leftmost"
    e2e_check "$what: $name's first character at the ink (box from $leftmost_x, ink from $ink_left)" \
        test $((leftmost_x - ink_left)) -le $((2 * px)) -a $((ink_left - leftmost_x)) -le $((2 * px))
    e2e_check_eq "$what: $name's hit test at the first ink" 0 \
        "$(e2e_atspi offset-at "$name" $((fx + (ink_left + px) / px)) "$middle")"
    if [[ -z "$desc" ]]; then
        # An Arabic currency symbol after the number runs right to left: its first letter is
        # drawn rightmost.
        local last=$((length - 1))
        [[ $lang == ar_* && $name != "VAT Rate" ]] && last=$((length - 3))
        e2e_check_eq "$what: $name's rightmost character box" "$last" "$rightmost"
        e2e_check "$what: $name's rightmost box at the ink (box to $rightmost_x, ink to $ink_right)" \
            test $((rightmost_x - ink_right)) -le $((3 * px)) -a $((ink_right - rightmost_x)) -le $((2 * px))
        e2e_check_eq "$what: $name's hit test at the last ink" "$last" \
            "$(e2e_atspi offset-at "$name" $((fx + (ink_right - px) / px)) "$middle")"
    fi
}

e2e_start_x 1024x768x24
e2e_start_atspi
# Decimal separators, to type the amounts as a user of each region would.
declare -A separator=([de_CH.UTF-8]=. [fr_FR.UTF-8]=, [en_US.UTF-8]=. [ar_SA.UTF-8]=. [he_IL.UTF-8]=.)
for dpi in ${FIT_DPIS:-96 192}; do
    # Qt takes its font resolution from Xft.dpi.
    xrdb -merge <<<"Xft.dpi: $dpi"
    for lang in ${FIT_LANGS:-de_CH.UTF-8 fr_FR.UTF-8 en_US.UTF-8 ar_SA.UTF-8 he_IL.UTF-8}; do
        e2e_start_app --lang "$lang"
        e2e_wait_until 20 "the program in the AT-SPI registry" _in_registry
        e2e_log "$lang at $dpi dpi: client $(e2e_client_size)"
        n=0
        for row in "${cases[@]}"; do
            IFS='|' read -r rate gross what <<<"$row"
            n=$((n + 1))
            before=$(e2e_atspi text VAT)$(e2e_atspi text "Excl VAT")
            e2e_tab; e2e_type "$rate"; e2e_tab; e2e_type "${gross/./${separator[$lang]}}"
            e2e_click calculate
            _results_changed() { [[ "$(e2e_atspi text VAT)$(e2e_atspi text "Excl VAT")" != "$before" ]]; }
            e2e_wait_until 5 "the results of $what" _results_changed
            dump=$E2E_TMP/shots/${lang%%.*}-${dpi}dpi-$n.xwd
            xwd -silent -id "$E2E_WIN" -out "$dump"
            [[ "${E2E_KEEP:-0}" == 1 ]] && /usr/bin/python3 "$image" "$dump" png "${dump%.xwd}.png"
            for name in VAT "Excl VAT" "Incl VAT" "VAT Rate"; do
                check_field "$dump" "$name" "$lang $dpi dpi, $what"
            done
        done
        # What the fields hold is unchanged by how they are drawn: a user's copy is the text.
        e2e_check_eq "$lang $dpi dpi: Excl VAT copied by a user" "$(e2e_atspi text "Excl VAT")" \
            "$(e2e_read_field net)"
        e2e_click exit
        e2e_wait_exit
    done
done
e2e_finish
