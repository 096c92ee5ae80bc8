#!/usr/bin/env bash
# The stored show state in a real X session: ShowCmd 2 brings the program up minimised to its
# taskbar entry and closing it from there keeps it so; ShowCmd 3 maximises; a ShowCmd that is no
# number is reported before the window comes up. A read-only "Dorvan.ini" is left byte for byte
# as it was by a whole run. A copy in root's folder that every user runs, and a folder out of
# inodes.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# Starts the copy of the program in DIR without touching its window, as a launcher does.
start_untouched() {
    local dir=$1
    mkdir -p "$dir"
    [[ -x "$dir/dorvane" ]] || cp "$E2E_BIN" "$dir/dorvane"
    E2E_APP_DIR=$dir
    E2E_INI=$dir/Dorvan.ini
    E2E_WIN=
    (cd "$E2E_TMP" && exec env LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 "$dir/dorvane") \
        >>"$E2E_TMP/output.log" 2>&1 &
    E2E_PID=$!
}

# Finds the program's main window, shown or not; sets E2E_WIN.
find_window() {
    local w
    for w in $(xdotool search --all --pid "$E2E_PID" --name '^Dorvane$' 2>/dev/null); do
        if ! xprop -id "$w" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_MODAL; then
            E2E_WIN=$w
            return 0
        fi
    done
    return 1
}
# The ICCCM state of the main window: Normal or Iconic.
window_state() { xprop -id "$E2E_WIN" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'; }
is_iconic() { find_window && [[ "$(window_state)" == Iconic ]]; }
is_shown() { find_window && [[ "$(window_state)" == Normal ]]; }
hidden_in_taskbar() { xprop -id "$E2E_WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }

# openbox animates the way back from the taskbar: the place counts once the window has settled.
settles_at() { # x y
    local i
    for ((i = 0; i < 100; i++)); do
        [[ "$(e2e_window_pos)" == "$1 $2" ]] && return 0
        sleep 0.05
    done
    echo "window at $(e2e_window_pos)"
    return 1
}
# The rate field's text, by keyboard only: Tab from "Calculate" selects the rate field.
rate_by_keyboard() {
    e2e_clipboard_set sentinel
    e2e_tab
    e2e_key ctrl+c
    clipboard_changed() { [[ "$(e2e_clipboard_get)" != sentinel ]]; }
    e2e_wait_until 5 "the rate on the clipboard" clipboard_changed
    e2e_clipboard_get
}

e2e_start_x 1024x768x24 96

# ShowCmd 2: the window comes up, then the application goes to the taskbar.
dir=$E2E_TMP/minimised
mkdir -p "$dir"
printf '[MainFrm]\r\nShowCmd=2\r\nNormPos=150,160\r\nVatRateEdit_Text=5\r\n\r\n' >"$dir/Dorvan.ini"
start_untouched "$dir"
e2e_wait_until "$E2E_TIMEOUT" "the window to be minimised" is_iconic
e2e_check "ShowCmd 2: minimised to the taskbar" hidden_in_taskbar
# Closed from the taskbar while minimised: still minimised in the file, place kept.
wmctrl -i -c "$E2E_WIN"
e2e_wait_exit
e2e_check_eq "taskbar close: exit code" 0 "$E2E_EXIT_CODE"
e2e_check "taskbar close: ShowCmd 2 saved" grep -q $'^ShowCmd=2\r$' "$E2E_INI"
e2e_check "taskbar close: normal place saved" grep -q $'^NormPos=150,160,' "$E2E_INI"

start_untouched "$dir"
e2e_wait_until "$E2E_TIMEOUT" "the window to be minimised again" is_iconic
# Restored from the taskbar: the window shows at its place with the rate.
xdotool windowactivate "$E2E_WIN" >/dev/null 2>&1 || true
e2e_wait_until 5 "the window to be restored" is_shown
is_active() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$E2E_WIN" ]]; }
e2e_wait_until 5 "the window to be active" is_active
e2e_check "restored: at its place" settles_at 150 160
e2e_check_eq "restored: rate" "5.00" "$(rate_by_keyboard)"
e2e_backtab 2
e2e_key Return
e2e_wait_exit
e2e_check "Exit after restoring: ShowCmd 1 saved" grep -q $'^ShowCmd=1\r$' "$E2E_INI"

# A ShowCmd that is no number: the error box comes before the window, which then shows at the
# place already restored, without the rate; the next save replaces the bad value.
dir=$E2E_TMP/bad-number
mkdir -p "$dir"
printf '[MainFrm]\r\nShowCmd=x\r\nNormPos=300,200\r\nVatRateEdit_Text=5\r\n\r\n' >"$dir/Dorvan.ini"
start_untouched "$dir"
e2e_check "ShowCmd x: error box" e2e_wait_box "$E2E_TIMEOUT"
e2e_check "ShowCmd x: the window waits for the box" test -z "$(xdotool search --onlyvisible --pid "$E2E_PID" --name '^Dorvane$' | grep -vx "$E2E_BOX")"
e2e_dismiss_box
e2e_wait_until 5 "the window to come up" is_shown
xdotool windowactivate --sync "$E2E_WIN" >/dev/null 2>&1 || true
e2e_check "ShowCmd x: at the restored place" settles_at 300 200
e2e_check_eq "ShowCmd x: rate not restored" "0.00" "$(rate_by_keyboard)"
e2e_backtab 2
e2e_key Return
e2e_wait_exit
e2e_check "ShowCmd x: replaced by the next save" grep -q $'^ShowCmd=1\r$' "$E2E_INI"

# ShowCmd 3: shown maximised at once; closed so, it keeps its normal place for the next start.
e2e_start_app --ini $'[MainFrm]\r\nShowCmd=3\r\nNormPos=100,110\r\n\r\n'
maximised() { xprop -id "$E2E_WIN" _NET_WM_STATE | grep _NET_WM_STATE_MAXIMIZED_VERT | grep -q _HORZ; }
e2e_check "ShowCmd 3: maximised" maximised
e2e_close_wm
e2e_wait_exit
e2e_check "ShowCmd 3: saved maximised" grep -q $'^ShowCmd=3\r$' "$E2E_INI"
e2e_check "ShowCmd 3: normal place kept" grep -q $'^NormPos=100,110,' "$E2E_INI"

# A read-only settings file: read as usual, never written, by "Exit" or by a close.
dir=$E2E_TMP/read-only
mkdir -p "$dir"
printf '; kept as it is\r\n[MainFrm]\r\nShowCmd=1\r\nNormPos=200,210\r\nVatRateEdit_Text=12\r\n\r\n[Other]\nkey = value\n' \
    >"$dir/Dorvan.ini"
chmod 444 "$dir/Dorvan.ini"
cp "$dir/Dorvan.ini" "$E2E_TMP/read-only.before"
for leave in exit close; do
    e2e_start_app --dir "$dir"
    e2e_check_eq "read-only ($leave): place restored" "200 210" "$(e2e_window_pos)"
    e2e_check_eq "read-only ($leave): rate restored" "12.00" "$(e2e_read_field rate)"
    e2e_key ctrl+a
    e2e_type 3
    e2e_move_window 40 50
    if [[ $leave == exit ]]; then e2e_click exit; else e2e_close_wm; fi
    e2e_wait_exit
    e2e_check_eq "read-only ($leave): exit code" 0 "$E2E_EXIT_CODE"
    e2e_check "read-only ($leave): file unchanged" cmp -s "$E2E_TMP/read-only.before" "$dir/Dorvan.ini"
done

rate_line() { LC_ALL=C sed -n 's/^VatRateEdit_Text=\(.*\)\r$/\1/p' "$1" 2>/dev/null; }

# A copy in a folder of root's that every user runs, as under /opt: root's first run leaves no
# Dorvan.ini beside it but saves in root's own folder, and another user's save then goes to
# theirs without a box. A portable copy in a user's own folder keeps its file beside itself.
user=64101
chmod 711 "$E2E_TMP"
opt=$E2E_TMP/opt
mkdir -m 755 "$opt"
cp "$E2E_BIN" "$opt/dorvane"
e2e_start_app --program "$opt/dorvane" --env "XDG_CONFIG_HOME=$E2E_TMP/root-config"
e2e_tab
e2e_type 15
e2e_click exit
e2e_wait_exit
e2e_check "shared copy, root: no file beside the program" test ! -e "$opt/Dorvan.ini"
e2e_check_eq "shared copy, root: saved in root's folder" 15.00 \
    "$(rate_line "$E2E_TMP/root-config/dorvane/Dorvan.ini")"
home=$E2E_TMP/home-$user
mkdir -m 700 "$home"
chown "$user:$user" "$home"
as_user=(--via "setpriv --reuid=$user --regid=$user --clear-groups" --env "HOME=$home"
    --env "XDG_CONFIG_HOME=$home/.config")
e2e_start_app --program "$opt/dorvane" "${as_user[@]}"
e2e_tab
e2e_type 16
e2e_click exit
boxes=$(e2e_dismiss_boxes 5)
e2e_wait_exit
e2e_check_eq "shared copy, another user: no box" 0 "$boxes"
e2e_check_eq "shared copy, another user: exit code" 0 "$E2E_EXIT_CODE"
e2e_check_eq "shared copy, another user: saved in their folder" 16.00 \
    "$(rate_line "$home/.config/dorvane/Dorvan.ini")"
setpriv --reuid=$user --regid=$user --clear-groups mkdir "$home/portable"
# From the shared copy: the user may not enter the build tree (a checkout in a 0700 home).
setpriv --reuid=$user --regid=$user --clear-groups cp "$opt/dorvane" "$home/portable/dorvane"
e2e_start_app --program "$home/portable/dorvane" "${as_user[@]}"
e2e_tab
e2e_type 17
e2e_click exit
e2e_wait_exit
e2e_check_eq "portable copy in the user's own folder: saved beside it" 17.00 \
    "$(rate_line "$home/portable/Dorvan.ini")"

# A folder out of inodes (a small tmpfs): no temporary file can be made there, so the existing
# file takes the save in place.
full=$E2E_TMP/no-inodes
mkdir "$full"
if mount -t tmpfs -o size=32m,nr_inodes=8,mode=755 tmpfs "$full" 2>"$E2E_TMP/mount.log"; then
    e2e_at_exit umount -l "$full"
    cp "$E2E_BIN" "$full/dorvane"
    printf '[MainFrm]\r\nVatRateEdit_Text=5\r\n\r\n' >"$full/Dorvan.ini"
    for ((n = 0; n < 16; n++)); do
        : 2>/dev/null >"$full/fill-$n" || break
    done
    e2e_start_app --dir "$full"
    e2e_tab
    e2e_type 21
    e2e_click exit
    boxes=$(e2e_dismiss_boxes 5)
    e2e_wait_exit
    e2e_check_eq "out of inodes: no box" 0 "$boxes"
    e2e_check_eq "out of inodes: saved in place" 21.00 "$(rate_line "$full/Dorvan.ini")"
else
    e2e_log "NOT RUN: out of inodes (cannot mount a tmpfs: $(cat "$E2E_TMP/mount.log"))"
fi

e2e_finish
