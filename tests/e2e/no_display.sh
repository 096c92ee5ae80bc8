#!/usr/bin/env bash
# Without a display that can be opened, the program says what is missing in one line on standard
# error and exits with status 1: no abort (status 134 and a core dump), no settings file.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

runtime=$E2E_TMP/runtime
mkdir -m 700 "$runtime"

# An X display number that no server holds (every server keeps a lock file for its number).
x_display=
for ((n = 200; n < 1000; n++)); do
    if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then
        x_display=:$n
        break
    fi
done
[[ -n "$x_display" ]] || e2e_fatal "no free X display number"
# A socket name in a fresh, empty runtime folder: no compositor behind it.
wayland_display=dorvane-none

no_display="dorvane: no display to open: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set"
x_failed="dorvane: cannot open the X display \"$x_display\" (DISPLAY)"
wayland_failed="dorvane: cannot open the Wayland display \"$wayland_display\" (WAYLAND_DISPLAY)"
both_failed="dorvane: cannot open the X display \"$x_display\" (DISPLAY) nor the Wayland display \"$wayland_display\" (WAYLAND_DISPLAY)"

# name | variables set (besides PATH, HOME, LANG, XDG_RUNTIME_DIR) | the line expected
cases=(
    "nothing set||$no_display"
    "empty DISPLAY|DISPLAY=|$no_display"
    "X display not served|DISPLAY=$x_display|$x_failed"
    "no Wayland compositor|WAYLAND_DISPLAY=$wayland_display|$wayland_failed"
    "neither opens|DISPLAY=$x_display WAYLAND_DISPLAY=$wayland_display|$both_failed"
)

for row in "${cases[@]}"; do
    IFS='|' read -r name variables line <<<"$row"
    dir=$E2E_TMP/${name// /-}
    mkdir -p "$dir"
    cp "$E2E_BIN" "$dir/dorvane"
    status=0
    # shellcheck disable=SC2086 # the variables are words on purpose
    (cd "$E2E_TMP" && exec env -i PATH="$PATH" HOME="$E2E_TMP" LANG=C.UTF-8 \
        XDG_RUNTIME_DIR="$runtime" $variables timeout 20 "$dir/dorvane") \
        >"$dir/stdout" 2>"$dir/stderr" || status=$?
    e2e_check_eq "$name: exit status" 1 "$status"
    e2e_check_eq "$name: the one line on standard error" "$line" "$(cat "$dir/stderr")"
    e2e_check "$name: nothing on standard output" test ! -s "$dir/stdout"
    e2e_check "$name: no settings file" test ! -e "$dir/Dorvan.ini"
done

e2e_finish
