#!/usr/bin/env bash
# What "Dorvan.ini" holds after a first run, byte for byte; SIGTERM saves like a close; a place
# saved off every screen comes back on the screen; a screen scaled by 2 saves its own pixels.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# The outer frame's size: "WIDTH HEIGHT".
frame_size() {
    local w h left right top bottom
    read -r w h <<<"$(e2e_client_size)"
    read -r left right top bottom <<<"$(xprop -id "$E2E_WIN" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
    echo "$((w + left + right)) $((h + top + bottom))"
}

# The file's bytes with every CR LF shown as "|", so that a wrong line end shows in the report.
file_lines() { LC_ALL=C sed -e 's/\r$/|/' "$1" | tr '\n' '~'; }

e2e_start_x 1024x768x24 96

# First run, left with "Exit".
dir=$E2E_TMP/first
e2e_start_app --dir "$dir"
read -r fw fh <<<"$(frame_size)"
e2e_check_eq "first start: centred" "$(((1024 - fw) / 2)) $(((768 - fh) / 2))" "$(e2e_window_pos)"
e2e_tab
e2e_type 17.5
e2e_move_window 100 120
e2e_click exit
e2e_wait_exit
e2e_check_eq "Exit: exit code" 0 "$E2E_EXIT_CODE"

minmax=$(LC_ALL=C sed -n 's/^MinMaxPos=\(.*\)\r$/\1/p' "$dir/Dorvan.ini")
e2e_check "Exit: MinMaxPos is the unset minimised place and a maximised one" \
    grep -Eqx -- '-1,-1,-?[0-9]+,-?[0-9]+' <<<"$minmax"
normpos="100,120,$((100 + fw)),$((120 + fh))"
expected="[MainFrm]|~FormVersion=0|~ShowCmd=1|~Flags=0|~PixelsPerInch=96|~"
expected+="MinMaxPos(1024x768)=$minmax|~MinMaxPos=$minmax|~"
expected+="NormPos(1024x768)=$normpos|~NormPos=$normpos|~VatRateEdit_Text=17.50|~|~"
e2e_check_eq "Exit: one section, nine keys in order, CR LF" "$expected" "$(file_lines "$dir/Dorvan.ini")"

# SIGTERM while the rate field holds what was typed: saved as typed, like a close request.
e2e_start_app --dir "$dir"
e2e_check_eq "second start: where it was left" "100 120" "$(e2e_window_pos)"
e2e_move_window 250 260
e2e_click rate
e2e_key ctrl+a
e2e_type 8.5
kill -TERM "$E2E_PID"
e2e_wait_exit
e2e_check_eq "SIGTERM: exit code" 0 "$E2E_EXIT_CODE"
e2e_check "SIGTERM: place saved" grep -q $'^NormPos=250,260,'"$((250 + fw)),$((260 + fh))"$'\r$' "$dir/Dorvan.ini"
e2e_check "SIGTERM: rate saved as typed" grep -q $'^VatRateEdit_Text=8.5\r$' "$dir/Dorvan.ini"

e2e_start_app --dir "$dir"
e2e_check_eq "after SIGTERM: where it was left" "250 260" "$(e2e_window_pos)"
e2e_check_eq "after SIGTERM: rate" "8.50" "$(e2e_read_field rate)"
e2e_click exit
e2e_wait_exit

# A place off every screen, saved on a larger screen or written by hand at the ends of the
# integer range: pulled back so that the title bar can be reached, near the corner it lay
# beyond. One whose title bar is still on the screen stays where it was.
# name | NormPos | the corner
far_places=(
    "saved on a larger screen|5000,4000,5173,4185|bottom right"
    "at the largest integers|2147483647,2147483647|bottom right"
    "at the smallest integers|-2147483648,-2147483648|top left"
)
for row in "${far_places[@]}"; do
    IFS='|' read -r name place corner <<<"$row"
    e2e_start_app --ini $'[MainFrm]\r\nNormPos='"$place"$'\r\n\r\n'
    read -r x y <<<"$(e2e_window_pos)"
    if [[ $corner == "top left" ]]; then
        near_corner=(test "$x" -le 20 -a "$y" -le 20)
    else
        near_corner=(test "$x" -ge $((1024 - fw - 20)) -a "$y" -ge $((768 - fh - 20)))
    fi
    e2e_check "off every screen, $name: near the $corner corner (at $x,$y)" "${near_corner[@]}"
    e2e_check "off every screen, $name: wholly on the screen" \
        test "$x" -ge 0 -a "$y" -ge 0 -a $((x + fw)) -le 1024 -a $((y + fh)) -le 768
    e2e_click exit
    e2e_wait_exit
    e2e_check_eq "off every screen, $name: exit code" 0 "$E2E_EXIT_CODE"
done
edge=$'[MainFrm]\r\nNormPos=900,700\r\n\r\n'
e2e_start_app --ini "$edge"
if [[ $E2E_WM == xfwm4 ]]; then
    # xfwm4 itself keeps a new window wholly on the screen.
    e2e_check_eq "title bar on the screen: moved no further than xfwm4 keeps it" \
        "$((1024 - fw)) $((768 - fh))" "$(e2e_window_pos)"
else
    e2e_check_eq "title bar on the screen: left where it was" "900 700" "$(e2e_window_pos)"
fi
e2e_close_wm
e2e_wait_exit

# At Xft.dpi 192 Qt scales its coordinates by 2. The place and the screen-size tag are saved in
# the screen's own pixels and PixelsPerInch as 192, so that a start at 96 dpi centres the window
# and a start at 192 again puts it back where it was.
set_dpi() { echo "Xft.dpi: $1" | xrdb -merge; }
dir=$E2E_TMP/density
set_dpi 192
e2e_start_app --dir "$dir"
e2e_move_window 300 170
e2e_click exit
e2e_wait_exit
e2e_check "192 dpi: PixelsPerInch" grep -q $'^PixelsPerInch=192\r$' "$dir/Dorvan.ini"
e2e_check "192 dpi: place in the screen's pixels, under the screen's own size" \
    grep -q $'^NormPos(1024x768)=300,170,' "$dir/Dorvan.ini"
e2e_check "192 dpi: the untagged place" grep -q $'^NormPos=300,170,' "$dir/Dorvan.ini"
e2e_start_app --dir "$dir"
e2e_check_eq "192 dpi again: where it was left" "300 170" "$(e2e_window_pos)"
e2e_click exit
e2e_wait_exit
set_dpi 96
e2e_start_app --dir "$dir"
read -r fw fh <<<"$(frame_size)"
e2e_check_eq "96 dpi after 192: centred" "$(((1024 - fw) / 2)) $(((768 - fh) / 2))" "$(e2e_window_pos)"
e2e_move_window 120 130
e2e_click exit
e2e_wait_exit
e2e_check "96 dpi: PixelsPerInch" grep -q $'^PixelsPerInch=96\r$' "$dir/Dorvan.ini"
set_dpi 192
e2e_start_app --dir "$dir"
read -r fw fh <<<"$(frame_size)"
read -r x y <<<"$(e2e_window_pos)"
# Qt centres in its own coordinates, and rounds a frame of odd width to them.
e2e_check "192 dpi after 96: centred (at $x,$y, frame ${fw}x$fh)" \
    test $((x - (1024 - fw) / 2)) -ge -1 -a $((x - (1024 - fw) / 2)) -le 1 \
    -a $((y - (768 - fh) / 2)) -ge -1 -a $((y - (768 - fh) / 2)) -le 1
e2e_click exit
e2e_wait_exit

e2e_finish
