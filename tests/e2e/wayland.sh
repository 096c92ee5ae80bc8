#!/usr/bin/env bash
# In a Wayland session: weston, headless, with XWayland. With DISPLAY and WAYLAND_DISPLAY both set
# the program runs on X11 and places its window as under any X server; with WAYLAND_DISPLAY
# alone it runs natively, says in one line that the compositor places the window, and leaves the
# stored placement as it was, while the rate is kept as always. Headless weston has no input
# devices: the rate comes from the settings file and every run ends with SIGTERM, which saves as a
# close does. The true place of a window is read from weston's scene graph.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# weston draws a shadow this wide round the frame it gives an X window; the scene graph's view
# includes it.
readonly SHADOW=32
readonly SCREEN_W=1024 SCREEN_H=768
readonly COMPOSITOR_LINE="dorvane: the window's place is left to the Wayland compositor: it is neither restored nor saved"

export XDG_RUNTIME_DIR=$E2E_TMP/runtime XDG_CONFIG_HOME=$E2E_TMP/config
mkdir -p "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=dorvane-e2e-$$
weston --backend=headless-backend.so --use-pixman --width=$SCREEN_W --height=$SCREEN_H \
    --socket="$socket" --idle-time=0 --xwayland --debug --log="$E2E_TMP/weston.log" \
    >"$E2E_TMP/weston.out" 2>&1 &
weston_pid=$!
e2e_kill_at_exit "$weston_pid"
# weston takes the first free X display number for XWayland and names it in its log.
x_display_named() { grep -q 'xserver listening on display :' "$E2E_TMP/weston.log" 2>/dev/null; }
e2e_wait_until 20 "weston and its X display" x_display_named
x_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$E2E_TMP/weston.log" | head -n 1)
e2e_log "weston on $socket, XWayland on $x_display"

# The program's view in the scene graph: "ROLE X Y", the view's top-left corner.
dorvane_view() {
    WAYLAND_DISPLAY=$socket timeout 5 weston-debug scene-graph 2>/dev/null | awk '
        /top-level window .Dorvane./ { role = ($0 ~ /role xdg_toplevel/) ? "wayland" : "x11"; found = 1; next }
        found && /position:/ { gsub(/[(),]/, " "); print role, $2, $3; exit }'
}
view_shown() { [[ -n "$(dorvane_view)" ]]; }

# Starts the copy in DIR: "x11" with DISPLAY and WAYLAND_DISPLAY, "wayland" with WAYLAND_DISPLAY
# alone; QT_QPA_PLATFORM unset in both. Waits until weston shows its window.
start_in() { # x11|wayland dir
    local mode=$1 dir=$2 variables=(WAYLAND_DISPLAY="$socket")
    [[ $mode == x11 ]] && variables+=(DISPLAY="$x_display")
    # Natively, Qt's Wayland plugin initialises EGL, and Mesa's driver has no frame pointers:
    # the sanitizer's fast unwinding stops inside it, before the frame tests/lsan.supp names.
    [[ $mode == wayland && -n "${ASAN_OPTIONS:-}" ]] &&
        variables+=(ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0")
    mkdir -p "$dir"
    [[ -x "$dir/dorvane" ]] || cp "$E2E_BIN" "$dir/dorvane"
    : >"$dir/stderr"
    (cd "$E2E_TMP" && exec env -u DISPLAY -u QT_QPA_PLATFORM LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 \
        "${variables[@]}" "$dir/dorvane") >"$dir/stdout" 2>"$dir/stderr" &
    E2E_PID=$!
    e2e_wait_until "$E2E_TIMEOUT" "the Dorvane window in weston" view_shown
}

# Ends the program; weston drops the view after its closing animation, before the next start.
stop() {
    kill -TERM "$E2E_PID"
    e2e_wait_exit
    e2e_wait_until 10 "weston to drop the window" eval '! view_shown'
}

# The frame's top-left corner as weston shows it: "X Y", without the shadow.
frame_corner() {
    local role x y
    read -r role x y <<<"$(dorvane_view)"
    echo "$((x + SHADOW)) $((y + SHADOW))"
}

value_of() { LC_ALL=C sed -n "s/^$2=\(.*\)\r\$/\1/p" "$1"; }

# DISPLAY and WAYLAND_DISPLAY: on X11 through XWayland.
dir=$E2E_TMP/x11
printf '[MainFrm]\r\nVatRateEdit_Text=7\r\n\r\n' >"$dir.ini"
mkdir -p "$dir" && mv "$dir.ini" "$dir/Dorvan.ini"
start_in x11 "$dir"
read -r role _ <<<"$(dorvane_view)"
e2e_check_eq "both set: runs on X11" x11 "$role"
window=$(DISPLAY=$x_display xdotool search --pid "$E2E_PID" --onlyvisible --name '^Dorvane$' | head -n 1)
read -r client_w client_h <<<"$(DISPLAY=$x_display xwininfo -id "$window" |
    awk -F: '/^ *Width/ { w = $2 } /^ *Height/ { h = $2 } END { print w + 0, h + 0 }')"
# weston tells X clients nothing of the frame it adds: the program centres the size it knows.
e2e_check_eq "both set, first start: centred" \
    "$(((SCREEN_W - client_w) / 2)) $(((SCREEN_H - client_h) / 2))" "$(frame_corner)"
stop
e2e_check_eq "both set: exit code" 0 "$E2E_EXIT_CODE"
e2e_check_eq "both set: rate restored and saved" 7.00 "$(value_of "$dir/Dorvan.ini" VatRateEdit_Text)"
e2e_check "both set: nothing said of the compositor" test ! -s "$dir/stderr"

LC_ALL=C sed -i 's/^NormPos\(([0-9x]*)\)\?=.*\r$/NormPos\1=100,200\r/' "$dir/Dorvan.ini"
start_in x11 "$dir"
e2e_check_eq "both set, stored 100,200: comes back exactly" "100 200" "$(frame_corner)"
stop
e2e_check "both set, stored 100,200: saved again" \
    grep -q $'^NormPos=100,200,'"$((100 + client_w)),$((200 + client_h))"$'\r$' "$dir/Dorvan.ini"

# WAYLAND_DISPLAY alone: natively; the file keeps the X11 run's placement byte for byte.
placed=$E2E_TMP/wayland-placed
mkdir -p "$placed"
LC_ALL=C sed 's/^VatRateEdit_Text=.*\r$/VatRateEdit_Text=8\r/' "$dir/Dorvan.ini" >"$placed/Dorvan.ini"
cp "$placed/Dorvan.ini" "$E2E_TMP/placed.before"
start_in wayland "$placed"
read -r role _ <<<"$(dorvane_view)"
e2e_check_eq "Wayland alone: runs natively" wayland "$role"
stop
e2e_check_eq "Wayland alone: exit code" 0 "$E2E_EXIT_CODE"
e2e_check "Wayland alone: every other line byte for byte as stored" \
    cmp -s <(grep -av '^VatRateEdit_Text=' "$E2E_TMP/placed.before") \
    <(grep -av '^VatRateEdit_Text=' "$placed/Dorvan.ini")
e2e_check_eq "Wayland alone: rate restored and saved" 8.00 "$(value_of "$placed/Dorvan.ini" VatRateEdit_Text)"
e2e_check_eq "Wayland alone: the one line" "$COMPOSITOR_LINE" "$(cat "$placed/stderr")"

# Nothing stored: no placement key is invented.
bare=$E2E_TMP/wayland-bare
mkdir -p "$bare"
printf '[MainFrm]\r\nVatRateEdit_Text=9\r\n\r\n' >"$bare/Dorvan.ini"
start_in wayland "$bare"
stop
e2e_check_eq "Wayland alone, nothing stored: only the rate and FormVersion" \
    $'[MainFrm]\r\nVatRateEdit_Text=9.00\r\nFormVersion=0\r\n\r' "$(cat "$bare/Dorvan.ini")"

# XWayland at Xft.dpi 192, where Qt scales by 2: the place is restored and saved in the screen's
# own pixels, under the screen's own size, and PixelsPerInch says 192.
echo "Xft.dpi: 192" | DISPLAY=$x_display xrdb -merge
LC_ALL=C sed -i -e 's/^PixelsPerInch=.*\r$/PixelsPerInch=192\r/' \
    -e 's/^NormPos\(([0-9x]*)\)\?=.*\r$/NormPos\1=100,200\r/' "$dir/Dorvan.ini"
start_in x11 "$dir"
e2e_check_eq "XWayland at 192 dpi, stored 100,200: comes back exactly" "100 200" "$(frame_corner)"
stop
e2e_check_eq "XWayland at 192 dpi: PixelsPerInch" 192 "$(value_of "$dir/Dorvan.ini" PixelsPerInch)"
e2e_check "XWayland at 192 dpi: place saved in the screen's pixels" \
    grep -q $'^NormPos(1024x768)=100,200,' "$dir/Dorvan.ini"

e2e_finish
